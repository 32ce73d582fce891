/*
 * Builds the runner's screen and answers its jump, duck, pause and replay controls. The run's
 * counts are static, so they outlive the scene object, and init has to set them again for each
 * run: miles from zero, rabbits and gifts from the stored totals. Touches turn into tagged actions
 * on the hero plus the flags is_jumping, is_falling and is_ducking, which later touches check or
 * change. The helpers at the end turn positions held relative to a parent into scene coordinates,
 * and write counts into labels.
 */
#include "Gameplay.h"

#include <cstdio>

#include "AdSupport.h"
#include "Homepage.h"
#include "RunStarts.h"
#include "SceneFactory.h"
#include "WorldMargins.h"
#include "engine/actions.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "resultscreen.h"
#include "services/deployment.h"
#include "services/overlays.h"

using namespace engine;

int32_t Gameplay::Miles = 0;
int32_t Gameplay::gifts = 0;
int32_t Gameplay::Rabbit_count = 0;
bool Gameplay::demo = false;
int32_t Gameplay::takeover_miles = 0;

int32_t Gameplay::stored_best() {
    return stored_count(kBestKey);
}

int32_t Gameplay::stored_count(const char* key) {
    const int32_t stored = UserDefault::getInstance()->getIntegerForKey(key, 0);
    // A negative total is only read as 0; the stored value itself is left as it is.
    if (stored >= 0) return stored;
    log("settings: the stored %s is negative (%d), changed outside the game; read as 0", key, stored);
    return 0;
}

void Gameplay::player_takes_over() {
    if (!demo) return;
    demo = false;
    // Remembers where the demo ended, so that the bot's miles can be taken off. A second call
    // returns early and cannot move this mark.
    takeover_miles = Miles;
}

std::optional<int32_t> Gameplay::counted_miles() {
    // No value, rather than 0, tells a demo apart from a player's run without miles. After a
    // takeover at 120 miles, a run that stands at 150 counts 30; a run that was never a demo
    // counts them all, as takeover_miles is 0.
    if (demo) return std::nullopt;
    return Miles - takeover_miles;
}

Gameplay* Gameplay::create() {
    return createScreen<Gameplay>();
}

Scene* Gameplay::createScene() {
    return createScreenScene<Gameplay>();
}

Gameplay::~Gameplay() = default;

// What the first frames show, the heart's flicker included: it turns through its four
// pictures from the chunk's set-up on, before any tap. First what the first frame surely
// shows (the back rows' first tiles, the veil, the controls), then what a chunk may. The back
// rows' second and third tiles and the hero's running frames come in view only once the run
// moves: they are decoded behind the first frame.
void Gameplay::prefetch_pictures() {
    TextureCache::instance().prefetch(
        {"bg1.png",    "bg2.png",        "bg3.png",    "bg4.png",           "bg5.png",      "bg6.png",
         "bg9.png",    "blacklayer.png", "touch.png",  "taptotouch/11.png", "milesbar.png", "gifts_bar.png",
         "jump.png",   "down.png",       "replay.png", "pause.png",         "forward.png",  "tiles_river.png",
         "water.png",  "base.png",       "obs.png",    "coin.png",          "heart1.png",   "heart2.png",
         "heart3.png", "heart4.png",     "rabbit.png", "fires.png",         "bird.png",     "spikes.png"});
    TextureCache::instance().prefetch({"bg7.png", "bg8.png", "walk.png", "1.png"}, 1, TextureCache::Need::Later);
    margins::prefetch({"canopy.png"});
}

void Gameplay::prefetch_later_pictures() {
    // In the order a run meets them: the intro right after the tap first.
    TextureCache::instance().prefetch(
        {"taptotouch/12.png", "taptotouch/13.png", "taptotouch/14.png", "taptotouch/15.png", "taptotouch/16.png",
         "taptotouch/17.png", "hero.png",          "JumpFrame.png",     "hero_down.png",     "glow.png",
         "glow1.png",         "glow2.png",         "glow_down.png",     "bridge.png",        "rope.png",
         "line.png",          "star-rabbit1.png",  "star-rabbit2.png",  "death/2.png",       "death/3.png",
         "death/4.png",       "death/5.png",       "popup.png",         "tiles_jungle.png",  "tiles_mangrove.png",
         "tiles_temple.png"},
        1, TextureCache::Need::Later);
    resultscreen::prefetch_pictures();  // the screen every run ends on
}

bool Gameplay::init() {
    if (!Layer::init()) return false;
    prefetch_pictures();
    prefetch_chunk_maps();
    ParticleSystemQuad::preload(kCoinSparkList);
    resultscreen::preload_font();  // the screen every run ends on
    // Static values from the previous run are still here and must be cleared before the miles
    // counter is made. The demo flag is only read, so it must be set before init runs.
    Miles = 0;
    takeover_miles = 0;
    if (demo) services::showNotice(kDemoNotice);
    bg_draw();
    next_chunk_x = 0;
    make_water_segment(kChunkWidth);

    // The sheet must be in the frame cache before the hero and the walk frames are looked up by
    // name.
    SpriteFrameCache::instance().addSpriteFramesWithFile("walk.plist", "walk.png");
    hero = Sprite::createWithSpriteFrameName("1.png");
    // Anchored at the middle of the feet, so a change to a picture of another height leaves the
    // feet at y 128, the same height as the top of the water segment's floor.
    hero->setAnchorPoint({0.5f, 0});
    hero->setPosition(500, 128);
    addChild(hero, 3);
    // Both ends of the range are included, and each frame's name is its number plus ".png".
    for (int i = runner::kWalkFrames.first; i <= runner::kWalkFrames.last; ++i) {
        walk_frames.push_back(SpriteFrameCache::instance().getSpriteFrameByName(std::to_string(i) + ".png"));
        log("frames %d ", i);
    }
    // The first picture of the intro that the first touch plays; from now on the hero's box
    // always has the size of its current picture.
    hero->setTexture("taptotouch/11.png");

    enemy_wake_marker = Sprite::create("1.png");
    enemy_wake_marker->setPosition(1300, 256);
    addChild(enemy_wake_marker, 0);

    draw_images();
    make_chunk_spares();

    miles_label = make_counter_bar("milesbar.png", {120, 550}, Miles);
    rabbit_store = UserDefault::getInstance();
    // Both counters go on from the stored totals instead of starting at 0. gifts must be read
    // before its bar is made, because the bar shows the value at once.
    Rabbit_count = stored_count("Rabbitkilled");
    gifts_store = UserDefault::getInstance();
    gifts = stored_count("cheerys");
    gifts_label = make_counter_bar("gifts_bar.png", {120, 650}, gifts);

    jump_button = Button::create("jump.png");
    jump_button->setPosition(kJumpButtonPosition);
    addChild(jump_button, 4);
    jump_button->addTouchEventListener([this](Button*, Button::TouchEventType t) { on_jump_touch(t); });

    down_button = Button::create("down.png");
    down_button->setPosition(kDownButtonPosition);
    addChild(down_button, 4);
    down_button->addTouchEventListener([this](Button*, Button::TouchEventType t) { on_duck_touch(t); });

    make_pause_and_replay();
    // The hints copy the demo flag here, so a later change to the static flag does not reach them.
    hints.attach(this, demo);

    start_overlay = Sprite::create("blacklayer.png");
    start_overlay->setPosition(640, 360);
    // Layer 5 puts the overlay above the buttons and the pedal, which are on 4.
    addChild(start_overlay, 5);
    margins::stretch_edges(start_overlay, margins::kAllEdges);  // the whole screen waits for the tap
    Sprite* tapHint = Sprite::create("touch.png");
    tapHint->setPosition(640, 360);
    start_overlay->addChild(tapHint, 5);

    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    auto touch = EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](Touch* t, Event* e) { return on_touch_began(t, e); };
    touch->onTouchMoved = [this](Touch* t, Event* e) { on_touch_move(t, e); };
    touch->onTouchEnded = [this](Touch* t, Event* e) { on_touch_ended(t, e); };
    touch->onTouchCancelled = [this](Touch* t, Event* e) { on_touch_cancelled(t, e); };
    events->addEventListenerWithSceneGraphPriority(touch, this);
    auto keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code, Event* e) { onKeyReleased(code, e); };
    events->addEventListenerWithSceneGraphPriority(keys, this);

    // Disabled from the start, so that neither button can begin a move while the start overlay
    // waits for its tap.
    jump_button->setEnabled(false);
    down_button->setEnabled(false);

    Sprite* pedal = Sprite::create("forward.png");
    pedal->setAnchorPoint({0, 0.5f});
    pedal->setPosition(kPedalPicturePosition);
    addChild(pedal, 4);

    // The process-wide list owns the banner and this field only points to it, so the pointer stays
    // valid and the banner is not destroyed with the scene.
    banner = keepForProcess(std::make_unique<firebase::admob::BannerView>());
    firebase::admob::AdSize size;
    size.ad_size_type = firebase::admob::kAdSizeStandard;
    size.width = 320;
    size.height = 40;
    banner->Initialize(getAdParent(), BANNER_AD_UNIT, size);
    return true;
}

// Adds a stretch of water with its left edge at `x`. Floor, trigger and coins are its children, so
// they move with it and their positions count from its lower left corner. The three sprite fields
// point to the newest segment after each call, while water_coins keeps growing by ten.
void Gameplay::make_water_segment(float x) {
    water_segment = Sprite::create("water.png");
    water_segment->setAnchorPoint({0, 0});
    water_segment->setPosition(x, 0);
    addChild(water_segment, 0);
    margins::stretch_edges(water_segment, margins::kBottom | margins::kNoCorners);  // deep water below

    water_floor = Sprite::create("base.png");
    // Anchored at its top left corner, so y 128 is the floor's upper edge and the picture hangs
    // down from there.
    water_floor->setAnchorPoint({0, 1});
    water_floor->setOpacity(0);
    water_floor->setScaleX(6.5f);
    water_floor->setPosition(0, 128);
    water_segment->addChild(water_floor, 0);

    chunk_trigger = Sprite::create("obs.png");
    chunk_trigger->setAnchorPoint({0, 0});
    chunk_trigger->setOpacity(0);
    // Stands on the floor line, 640 units into the segment: with the segment at x 1000 its left
    // edge is at 1640.
    chunk_trigger->setPosition(640, 128);
    water_segment->addChild(chunk_trigger, 0);

    for (int i = 1; i <= 10; ++i) {
        Sprite* coin = Sprite::create("coin.png");
        // Centres run from 256 to 2560 in steps of 256, each 64 units above the floor's upper
        // edge.
        coin->setPosition(static_cast<float>(i * 256), 192);
        water_segment->addChild(coin, 0);
        water_coins.push_back(coin);
    }
}

Label* Gameplay::make_counter_bar(const char* picture, Vec2 position, int32_t value) {
    Sprite* bar = Sprite::create(picture);
    bar->setPosition(position);
    addChild(bar, 0);
    Label* label =
        Label::createWithTTF("0", "MidCaseBlackLine.ttf", 30, Size(0, 0), TextHAlignment::LEFT, TextVAlignment::TOP);
    Size barSize = bar->getContentSize();
    // The position is relative to the bar: one 180 wide puts the label at x 100, a little right of
    // the middle.
    label->setPosition(barSize.width / 1.8f, barSize.height / 2);
    bar->addChild(label, 3);
    show_count(label, value);
    return label;
}

void Gameplay::on_jump_touch(Button::TouchEventType type) {
    if (type != Button::TouchEventType::BEGAN) return;
    log("preeeeeeee");
    if (hero->isRunningAction(kBounceTag)) return;
    // No second jump in the air: the tag covers the whole jump, and is_falling also blocks one
    // when that flag is set without the action.
    if (hero->isRunningAction(kJumpTag) || is_falling) return;
    is_jumping = true;
    is_ducking = false;
    // Comes after the refusals above, so a press that causes no jump does not count as learned.
    hints.made(FirstRunHints::Move::Jump);
    if (hero->isRunningAction(kRunTag)) hero->stopActionByTag(kRunTag);
    hero->setTexture("JumpFrame.png");
    // Takes 0.66 seconds: 0.3 up, 0.06 at the top, 0.3 down. The moves are relative and cancel
    // out, so a hero at y 128 peaks at 352 and lands at 128 again. The flags are cleared by the
    // last callback; code that stops this action early must clear them itself.
    auto jump = Sequence::create(MoveBy::create(0.3, {0, 224}), CallFunc::create([this] { is_falling = true; }),
                                 DelayTime::create(0.06), MoveBy::create(0.3, {0, -224}), CallFunc::create([this] {
                                     is_falling = false;
                                     is_jumping = false;
                                     hero->setTexture("hero.png");
                                 }));
    jump->setTag(kJumpTag);
    hero->runAction(std::move(jump));
}

void Gameplay::on_duck_touch(Button::TouchEventType type) {
    switch (type) {
        case Button::TouchEventType::BEGAN:
            // A duck has no timer: it lasts as long as the touch, unless a jump clears the flag
            // first.
            is_ducking = true;
            hints.made(FirstRunHints::Move::Duck);
            if (hero->isRunningAction(kRunTag)) hero->stopActionByTag(kRunTag);
            hero->setTexture("hero_down.png");
            if (is_powered && hero_glow) hero_glow->setTexture("glow_down.png");
            break;
        case Button::TouchEventType::ENDED:
            hero->setTexture("hero.png");
            if (is_powered && hero_glow) hero_glow->setTexture("glow.png");
            is_ducking = false;
            break;
        // A touch that is taken away sends no ENDED, so it has to undo the duck as well, or the
        // hero would stay down.
        case Button::TouchEventType::CANCELED:
            is_ducking = false;
            hero->setTexture("hero.png");
            if (is_powered && hero_glow) hero_glow->setTexture("glow.png");
            break;
        case Button::TouchEventType::MOVED:
            break;
    }
}

// The banner belongs to this scene: the fresh runner shows a banner of its own.
// The pause button pauses as the platform's pause key does: the run stops under the pause
// notice, and any tap or key plays on.
void Gameplay::make_pause_and_replay() {
    Button* pause = Button::create("pause.png");
    pause->setPosition(kPauseButtonPosition);
    addChild(pause, 1);
    pause->addClickEventListener([](Button*) { Application::requestPause(); });

    Button* replay = Button::create("replay.png");
    replay->setPosition(kReplayButtonPosition);
    addChild(replay, 1);
    replay->addClickEventListener([this](Button*) { restart_button(); });
}

void Gameplay::restart_button() {
    // Has to be done by hand: the banner object outlives the scene, and the destructor does not
    // hide it.
    banner->Hide();
    RunStarts::begin(RunStarts::Kind::Distance, 0.3);
}

// A node's position is relative to its parent. With the layer at the origin, a coin at (256, 192)
// in a segment at x 1000 gives (1256, 192). A node without a parent gives its own position
// unchanged.
Vec2 Gameplay::scene_position(const Node* entity) {
    const Node* parent = entity->getParent();
    return parent ? parent->toWorld(entity->getPosition()) : entity->getPosition();
}

// The caller chooses the size; the picture's own size plays no part. dx and dy lead from the
// node's position to the box's lower left corner, so dx -20 with width 40 centres the box on it.
Rect Gameplay::entity_box(const Node* entity, float dx, float dy, float width, float height) {
    const Vec2 p = scene_position(entity);
    return Rect(p.x + dx, p.y + dy, width, height);
}

// A flat box of height 0 along a map object's lower edge. Only the left end is converted and the
// width is used as given, so the line is right only while the map is drawn unscaled. chunk_map
// must exist.
Rect Gameplay::map_line(int32_t x, int32_t y, int32_t width) const {
    const Vec2 p = chunk_map->toWorld(Vec2(static_cast<float>(x), static_cast<float>(y)));
    return Rect(p.x, p.y, static_cast<float>(width), 0);
}

void Gameplay::play_effect(const char* file) {
    // A sound_flag of 0 means that sound is on; any other value mutes the effect.
    if (Homepage::sound_flag == 0) AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void Gameplay::show_count(Label* label, int32_t value) {
    // The longest int32_t, -2147483648, needs 11 characters and the closing zero, so 16 is enough.
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    label->setString(text);
}
