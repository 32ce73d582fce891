// The per-frame step: the main loop of a run. Every step runs in every frame, in this
// order; none ends the frame early, not even a death. The world moves only while the pedal
// is held. The steps of support, hazards, the bridge and game over live in their own files.

#include "Gameplay.h"
#include "engine/actions.h"
#include "engine/animate.h"
#include "engine/log.h"

using namespace engine;

namespace {
constexpr float kWorldScroll = 10;  // units per running frame
constexpr float kSlideScroll = 40;  // extra units per frame on the water floor
constexpr double kRunFrameDelay = 0.08;
constexpr float kDistanceStep = 0.2f;  // single precision on purpose: the rounding shows in Miles
constexpr float kWaterRemakeX = -3000;
}  // namespace

void Gameplay::update(float) {
    step_chunk_spares();
    step_idle_pose();
    if (is_running) step_running();
    step_rabbit_contact();
    step_coin_pickup();
    step_hero_support();
    step_spikes();
    step_fires();
    step_firestick_clearing();
    step_birds();
    step_jump_restore_markers();
    step_water_slide();
    step_chunk_trigger();
    step_water_remake();
    step_water_coin_pickup();
    step_head_bump();
    step_falling_out();
    step_stick_zones();
    step_stick_growth();
    step_stick_burn();
    step_heart_pickup();
    step_banner_load();
    step_hints();
}

void Gameplay::step_idle_pose() {
    if (!is_running && !is_ducking && hero->isRunningAction(kRunTag)) {
        hero->stopActionByTag(kRunTag);
        hero->setTexture("hero.png");
    }
}

void Gameplay::step_running() {
    chunk_map->setPositionX(chunk_map->getPositionX() - kWorldScroll);
    water_segment->setPositionX(water_segment->getPositionX() - kWorldScroll);

    if (!hero->isRunningAction(kRunTag) && !is_jumping && !is_ducking) {
        auto run = Animate::create(Animation::createWithSpriteFrames(walk_frames, kRunFrameDelay));
        run->setTag(kRunTag);
        hero->runAction(std::move(run));
    }

    scroll_background();
    wake_enemies(rabbits, rabbit_awake, 55, 109, 95, 15);
    wake_enemies(birds, bird_awake, 39, 79, 76, 8);

    distance += kDistanceStep;
    Miles = static_cast<int32_t>(distance);
    show_count(miles_label, Miles - takeover_miles);
}

// An enemy starts walking towards the hero once its wake box meets the marker just off the
// right edge; it is woken once, and from then on moves on its own.
void Gameplay::wake_enemies(std::vector<Sprite*>& enemies, std::vector<int32_t>& awake, float boxLeft, float boxWidth,
                            float boxHeight, double walkSeconds) {
    const Rect marker = enemy_wake_marker->getBoundingBox();
    for (size_t i = 0; i < enemies.size(); ++i) {
        Sprite* enemy = enemies[i];
        if (!enemy) continue;  // stomped
        Vec2 p = scene_position(enemy);
        Rect wake(p.x - boxLeft, p.y, boxWidth, boxHeight);
        if (wake.intersectsRect(marker) && awake[i] == 0) {
            awake[i] = 1;
            enemy->runAction(MoveBy::create(walkSeconds, {-1500, 0}));
        }
    }
}

// The water carries the hero forward, ducked, whether the pedal is held or not.
void Gameplay::step_water_slide() {
    Vec2 f = scene_position(water_floor);
    if (!Rect(f.x, f.y, kWaterWidth, 30).intersectsRect(hero->getBoundingBox())) return;
    hero->setPositionY(128);
    hero->setTexture("hero_down.png");
    chunk_map->setPositionX(chunk_map->getPositionX() - kSlideScroll);
    water_segment->setPositionX(water_segment->getPositionX() - kSlideScroll);
    is_jumping = false;
}

// On the water the next chunk is built right after it, once per water segment.
void Gameplay::step_chunk_trigger() {
    Vec2 t = scene_position(chunk_trigger);
    if (!Rect(t.x, t.y, 640, 200).intersectsRect(hero->getBoundingBox()) || chunk_switch_done) return;
    chunk_switch_done = true;
    next_chunk_x = water_segment->getPositionX() + kWaterWidth;
    retired_chunk = chunk_map->shared_from_this();  // its hundred nodes go in the next frame, not this one
    chunk_map->removeFromParentAndCleanup(true);
    draw_images();
}

// After a switch: the last chunk let go, and spares made again a few a frame. First in the
// step, so the switch's own frame makes none.
void Gameplay::step_chunk_spares() {
    constexpr size_t kSparesPerFrame = 8;
    retired_chunk.reset();
    chunk_spares.topUp(kSparesPerFrame);
}

// Once the water has scrolled well past, it moves to the end of the new chunk, with fresh coins.
void Gameplay::step_water_remake() {
    if (water_segment->getPositionX() > kWaterRemakeX || water_recycled) return;
    water_recycled = true;
    water_segment->removeFromParentAndCleanup(true);
    water_coins.clear();
    make_water_segment(chunk_map->getPositionX() + kChunkWidth);
    chunk_switch_done = false;
    water_recycled = false;
}

// The banner loads once, in the first frame after its initialisation has completed.
void Gameplay::step_banner_load() {
    if (banner->InitializeLastResult().status() != firebase::kFutureStatusComplete ||
        banner->LoadAdLastResult().status() != firebase::kFutureStatusInvalid)
        return;
    log("Loading a banner.");
    banner->MoveTo(firebase::admob::BannerView::kPositionTop);
    banner->Show();
    banner->LoadAd(firebase::admob::AdRequest());
}
