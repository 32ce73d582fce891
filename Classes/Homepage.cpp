#include "Homepage.h"

#include "Gameplay.h"
#include "RunStarts.h"
#include "SceneFactory.h"
#include "StateManager.h"
#include "WorldMargins.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "services/deployment.h"
#include "services/jni_helper.h"

using namespace engine;

int32_t Homepage::sound_flag = 0;
UserDefault* Homepage::def = nullptr;
std::function<bool()> Homepage::best_run_to_watch;

namespace {
// The sound button stands one unit further left once it has been toggled.
constexpr Vec2 kSoundButtonAtSetUp{320, 140};
constexpr Vec2 kSoundButtonAfterToggle{319, 140};
// The strip of grass and soil along the bottom of the menu's picture, in units.
constexpr float kBackdropGround = 126;
// The top left corner holds nothing a player taps: the sign-in item is at the top right.
constexpr Vec2 kBestBarPosition{140, 660};
// "Watch your best run": at the end of the row of small buttons, right of help, on the grass.
constexpr Vec2 kWatchButtonPosition{1120, 140};
// Today's daily jungle: beside play, right of it, above the row of small buttons.
constexpr Vec2 kDailyButtonPosition{880, 300};
constexpr Color4B kDailyShadowColour{59, 36, 20, 255};
}  // namespace

void Homepage::play_click() {
    if (sound_flag == 0) AudioEngine::getInstance()->playEffect("sound/button_sound.mp3", false, 1.0f, 0.0f, 1.0f);
}

Homepage* Homepage::create() {
    return createScreen<Homepage>();
}

Scene* Homepage::createScene() {
    return createScreenScene<Homepage>();
}

Button* Homepage::add_button(const char* picture, Vec2 position, void (Homepage::*handler)()) {
    Button* button = Button::create(picture);
    button->setPosition(position);
    addChild(button, 0);
    button->addClickEventListener([this, handler](Button*) { (this->*handler)(); });
    return button;
}

void Homepage::read_sound_setting() {
    sound_state = def->getIntegerForKey("sound", 0);
    sound_flag = sound_state;
}

bool Homepage::init() {
    if (!BaseScene::init()) return false;
    Gameplay::prefetch_pictures();  // the run the play button opens starts without decoding
    Gameplay::prefetch_chunk_maps();

    auto keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code, Event* e) { onKeyReleased(code, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    // After the sign-in panel's nodes at the same z, so drawn over them.
    Sprite* background = Sprite::create("homebg.png");
    background->setPosition(640, 360);
    addChild(background, 0);
    // The jungle the picture is drawn from goes on into a wider or taller screen's margins.
    static constexpr const char* kRows[] = {"bg1.png", "bg2.png", "bg3.png", "bg4.png", "bg5.png", "bg6.png"};
    margins::extend_backdrop(background, {kRows, 6, "bg8.png", "bg7.png", kBackdropGround, "canopy.png"});

    play_btn = add_button("play.png", {640, 300}, &Homepage::play_button);
    leaderboard_btn = add_button("Leaderboard_Button.png", {480, 140}, &Homepage::rate_button);
    share_btn = add_button("share.png", {640, 140}, &Homepage::share_button);
    achievement_btn = add_button("Achievement_Button.png", {800, 140}, &Homepage::more_button);

    def = UserDefault::getInstance();
    read_sound_setting();
    sound_btn = add_button(sound_flag == 1 ? "off.png" : "on.png", kSoundButtonAtSetUp, &Homepage::sound_button);
    help_btn = add_button("help.png", {960, 140}, &Homepage::help_button);
    show_daily_button();
    show_best();
    show_watch_button();

    log("init");
    return true;
}

// The best distance to beat, on the runner's own distance bar at the top left, away from the
// title, the buttons and the sign-in item (which the backdrop hides but a tap still reaches);
// a player with no best yet sees none.
void Homepage::show_best() {
    const int32_t best = Gameplay::stored_best();
    if (best <= 0) return;
    Sprite* bar = Sprite::create("milesbar.png");
    bar->setPosition(kBestBarPosition);
    addChild(bar, 0);
    best_label = Label::createWithTTF("BEST " + std::to_string(best), "MidCaseBlackLine.ttf", 26, Size(0, 0),
                                      TextHAlignment::LEFT, TextVAlignment::TOP);
    const Size size = bar->getContentSize();
    best_label->setPosition(size.width / 1.8f, size.height / 2);
    bar->addChild(best_label, 3);
}

// A round picture like its neighbours, with its name under it: a calendar alone says little.
void Homepage::show_daily_button() {
    daily_btn = add_button("daily.png", kDailyButtonPosition, &Homepage::daily_button);
    // Over a dark copy of itself, the outline of the game's art, so that it reads over the jungle.
    const Vec2 at{daily_btn->getContentSize().width / 2, -8};
    for (bool shadow : {true, false}) {
        Label* name = Label::createWithTTF("DAILY JUNGLE", "MidCaseBlackLine.ttf", 24);
        if (shadow) name->setTextColor(kDailyShadowColour);
        name->setPosition(shadow ? at + Vec2(2, -2) : at);
        daily_btn->addChild(name, shadow ? 0 : 1);
    }
}

void Homepage::show_watch_button() {
    if (!best_run_to_watch || !best_run_to_watch()) return;
    watch_btn = add_button("watch.png", kWatchButtonPosition, &Homepage::watch_button);
    watch_btn->setKeptOutOfDigest(true);
}

std::vector<Button*> Homepage::buttons() const {
    std::vector<Button*> all{play_btn, daily_btn, sound_btn, leaderboard_btn, achievement_btn, share_btn, help_btn};
    if (watch_btn) all.push_back(watch_btn);
    return all;
}

void Homepage::play_button() {
    play_click();
    RunStarts::begin(RunStarts::Kind::Distance, 0.3);
}

// The same level for everyone today: ranked on the daily board when the server gives a ticket.
void Homepage::daily_button() {
    play_click();
    RunStarts::begin(RunStarts::Kind::Daily, 0.3);
}

// Every menu button clicks, the leaderboard's too: a silent one felt broken.
void Homepage::rate_button() {
    play_click();
    StateManager::ShowLeaderboard(LEADERBOARD_MILES);
}

void Homepage::more_button() {
    play_click();
    StateManager::ShowAchievements();
}

void Homepage::share_button() {
    play_click();
    // What sharing offers is the activity's business; a missing method ends the action quietly.
    services::JniHelper::callStaticVoidMethod(services::kActivityClass, "callShare");
}

// The platform shows the run in place of the game and comes back to this menu at its end.
void Homepage::watch_button() {
    play_click();
    services::JniHelper::callStaticVoidMethod(services::kActivityClass, "watchBestRun");
}

void Homepage::sound_button() {
    play_click();  // only while sound is on: the click that turns it on is silent
    sound_btn->removeFromParentAndCleanup(true);
    def = UserDefault::getInstance();
    read_sound_setting();
    const bool turnOn = sound_state == 1;
    sound_state = turnOn ? 0 : 1;
    def->setIntegerForKey("sound", sound_state);
    def->flush();
    sound_btn = add_button(turnOn ? "on.png" : "off.png", kSoundButtonAfterToggle, &Homepage::sound_button);
    read_sound_setting();
}

void Homepage::help_button() {
    play_click();
    help_popup = Sprite::create("Help_popup.png");
    help_popup->setPosition(640, 360);
    addChild(help_popup, 1);

    cross_btn = Button::create("cross_button.png");
    cross_btn->setPosition(870, 510);
    help_popup->addChild(cross_btn);
    cross_btn->addClickEventListener([this](Button*) { cross_button(); });

    // Disabled, not hidden: the buttons still show under the help picture.
    for (Button* b : buttons()) b->setEnabled(false);
}

void Homepage::cross_button() {
    play_click();
    close_help();
}

void Homepage::close_help() {
    help_popup->removeFromParentAndCleanup(true);
    help_popup = nullptr;
    for (Button* b : buttons()) b->setEnabled(true);
}

void Homepage::onKeyReleased(KeyCode code, Event*) {
    log("heregsfhbrsjhgmenthgkjtlhkj");
    if (code != KeyCode::KEY_BACK) return;
    // As on a phone, the back key closes what is on top first: the help picture (silently;
    // the back key never clicks), and only the bare menu closes the app.
    if (help_popup) {
        close_help();
        return;
    }
    log("inneeeerrrrr");
    Director::getInstance()->end();
}
