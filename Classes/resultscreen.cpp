#include "resultscreen.h"

#include <memory>
#include <optional>
#include <string>

#include "AdSupport.h"
#include "Gameplay.h"
#include "Homepage.h"
#include "RunStarts.h"
#include "SceneFactory.h"
#include "StateManager.h"
#include "WorldMargins.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/user_default.h"
#include "services/deployment.h"
#include "services/jni_helper.h"

using namespace engine;

namespace {
constexpr const char* kFont = "MidCaseBlackLine.ttf";
constexpr float kFontSize = 60;
constexpr Color4B kTextColour{224, 179, 73, 255};
constexpr double kFadeSeconds = 0.3;
constexpr const char* kMilesCaption = "MILES";
// The strip of grass and soil along the bottom of the picture, in units, and the opacity that
// makes the veil picture (62 % dark) as dark as the picture's own veil (35 %).
constexpr float kBackdropGround = 126;
constexpr uint8_t kMarginVeilOpacity = 144;
// The best line: small, inside the board just under the distance, in a brighter gold when new.
constexpr float kBestFontSize = 22;
constexpr float kBestY = 335;
constexpr Color4B kNewBestColour{255, 226, 120, 255};

void start_new_run() {
    RunStarts::begin(RunStarts::Kind::Distance, kFadeSeconds);
}

// Both lines of text sit at x 640, the middle of the 1280-unit design width, so callers choose
// only the height.
Label* make_text(const char* text, float y) {
    Label* label = Label::createWithTTF(text, kFont, kFontSize);
    label->setTextColor(kTextColour);
    label->setPosition(640, y);
    return label;
}
}  // namespace

resultscreen* resultscreen::create() {
    return createScreen<resultscreen>();
}

Scene* resultscreen::createScene() {
    return createScreenScene<resultscreen>();
}

void resultscreen::prefetch_pictures() {
    // Keep this list in step with the pictures init() uses: one left out would have to be loaded
    // while the screen is being set up.
    TextureCache::instance().prefetch({"resultbg.png", "refresh.png", "home.png", "rate.png"}, 1,
                                      TextureCache::Need::Later);
}

void resultscreen::preload_font() {
    // Fonts stay open for the process: once is enough, and a replay's set-up should not
    // measure fifteen glyphs again.
    static bool preloaded = false;
    if (preloaded) return;
    Label::preloadFont(kFont, kFontSize, std::string(kMilesCaption) + "0123456789");  // and the miles' digits
    Label::preloadFont(kFont, kBestFontSize, "BESTNW 0123456789");
    preloaded = true;
}

bool resultscreen::init() {
    if (!Layer::init()) return false;

    Sprite* background = Sprite::create("resultbg.png");
    background->setPosition(640, 360);
    addChild(background, 0);
    // The darkened jungle the picture is drawn from goes on into a wider or taller screen's
    // margins, under a veil as dark as the picture's own.
    static constexpr const char* kRows[] = {"bg1.png", "bg2.png", "bg3.png", "bg4.png", "bg5.png", "bg7.png"};
    margins::extend_backdrop(background, {kRows, 6, "bg6.png", "bg8.png", kBackdropGround, "canopy.png",
                                          "blacklayer.png", kMarginVeilOpacity});
    make_button("refresh.png", kPlayAgainButtonPosition, &resultscreen::restart_button);
    make_button("home.png", kHomeButtonPosition, &resultscreen::Home_button);
    make_button("rate.png", kRateButtonPosition, &resultscreen::rate_button);

    addChild(make_text(kMilesCaption, 450), 3);
    Label* distance = make_text("0", 370);
    addChild(distance, 3);
    // One figure, the one the best and the leaderboard get: what the player ran of a run taken
    // over from the bot (a demo's own run counts nothing, and shows whole).
    Gameplay::show_count(distance, Gameplay::counted_miles().value_or(Gameplay::Miles));
    show_best();

    send_reports();

    auto keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code, Event* e) { onKeyReleased(code, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    interstitial = keepForProcess(std::make_unique<firebase::admob::InterstitialAd>());
    interstitial->Initialize(getAdParent(), INTERSTITIAL_AD_UNIT);

    log("i am here waiting..");
    scheduleUpdate();
    return true;
}

void resultscreen::make_button(const char* picture, Vec2 position, void (resultscreen::*handler)()) {
    Button* button = Button::create(picture);
    button->setPosition(position);
    addChild(button, 1);
    button->addClickEventListener([this, handler](Button*) { (this->*handler)(); });
}

// Only what the player ran counts: a demo's run stores nothing, a run taken over from the bot
// counts from the takeover on.
void resultscreen::show_best() {
    UserDefault* store = UserDefault::getInstance();
    const int32_t best = Gameplay::stored_best();
    const std::optional<int32_t> run = Gameplay::counted_miles();
    const bool beaten = run && *run > best;
    if (beaten) {
        store->setIntegerForKey(Gameplay::kBestKey, *run);
        store->flush();
    }
    best_label = Label::createWithTTF(beaten ? "NEW BEST" : "BEST " + std::to_string(best), kFont, kBestFontSize);
    best_label->setTextColor(beaten ? kNewBestColour : kTextColour);
    best_label->setPosition(640, kBestY);
    addChild(best_label, 3);
}

// Each condition on its own: a long run sends the score and every distance achievement. Only
// what the player ran is reported, as for the best: a demo sends nothing (the totals it shows
// are the player's, but the run is not), and a run taken over from the bot reports the miles
// from the takeover on. The rabbit and gift totals are the player's own: a demo never raises them.
void resultscreen::send_reports() {
    const std::optional<int32_t> ran = Gameplay::counted_miles();
    if (!ran) return;
    const int32_t miles = *ran;
    if (miles > 99) {
        // Widened with its sign, as the service takes an unsigned 64-bit score; only scores
        // above 99 get here.
        StateManager::SubmitHighScore(LEADERBOARD_MILES, static_cast<uint64_t>(static_cast<int64_t>(miles)));
    }
    if (miles > 199) StateManager::UnlockAchievement(ACH_MILES_200);
    if (miles > 999) StateManager::UnlockAchievement(ACH_MILES_1000);
    if (miles > 2999) StateManager::UnlockAchievement(ACH_MILES_3000);
    if (Gameplay::Rabbit_count > 149) StateManager::UnlockAchievement(ACH_RABBITS_150);
    if (Gameplay::gifts > 4999) StateManager::UnlockAchievement(ACH_GIFTS_5000);
}

// NOTE: no once-only guard. The ad object shows at most one ad, so the calls that follow in
// later frames complete with an error that nobody reads.
void resultscreen::update(float) {
    firebase::Future<void> initialised = interstitial->InitializeLastResult();
    // The error code means something only once the future is complete, hence the order of the
    // tests. While it is pending, the next frame asks again.
    if (initialised.status() == firebase::kFutureStatusComplete && initialised.error() == 0) {
        interstitial->Show();
        interstitial->LoadAd(firebase::admob::AdRequest{});
    }
}

void resultscreen::restart_button() {
    Homepage::play_click();
    start_new_run();
}

void resultscreen::Home_button() {
    Homepage::play_click();
    Director::getInstance()->replaceScene(Homepage::createScene(), kFadeSeconds);
}

void resultscreen::rate_button() {
    Homepage::play_click();
    services::JniMethodInfo t;
    if (services::JniHelper::getStaticMethodInfo(t, services::kActivityClass, "rateMe", "()V")) {
        t.env->CallStaticVoidMethod(t.classID, t.methodID);
        t.env->DeleteLocalRef(t.classID);
    }
}

void resultscreen::onKeyReleased(KeyCode code, Event*) {
    if (code == KeyCode::KEY_BACK) start_new_run();
}
