// What holds the hero up: a constant pull, the ground lines of the chunk and the bridge
// stick that stop it, and the upper platforms that end a jump's rise. The hero has no
// velocity of its own; the jump's timed moves and these steps are all its vertical motion.

#include "Gameplay.h"

using namespace engine;

namespace {
constexpr float kPull = 12;  // units per frame, downwards
// The feet: the lower-left 80 x 80 of the hero's box (not centred: the box's left edge).
constexpr float kFootSize = 80;
// The head: the top 40 units of the box, 80 wide from its left edge.
constexpr float kHeadWidth = 80, kHeadHeight = 40;
// A stick shorter than this carries the hero but no ground lands it afterwards.
constexpr int32_t kShortestHoldingStick = 384;
// The stick's line lies 13 below the zone's height and the hero walks 10 below it, so the
// pull brings the hero's box back onto the line in every frame.
constexpr float kHeightOnStick = 10;
// After a bump the feet are this far below the platform's underside.
constexpr float kBumpDrop = 141;
}  // namespace

// Standing still is a pull and a landing in every frame: the hero drops 12 and is put back
// on the line, ending the frame with is_falling false. While a jump rises nothing happens,
// so the hero passes upwards through lines.
void Gameplay::step_hero_support() {
    if (is_jumping && !is_falling) return;
    hero->setPositionY(hero->getPositionY() - kPull);
    is_falling = true;

    // Taken again after each landing, which moves the hero.
    Rect h = hero->getBoundingBox();
    for (size_t i = 0; i < ground_x.size(); ++i) {
        const Rect line = map_line(ground_x[i], ground_y[i], ground_width[i]);
        if (!line.intersectsRect(Rect(h.getMinX(), h.getMinY(), kFootSize, kFootSize))) continue;
        // NOTE: a stick that was too short has disabled every ground line until the next
        // chunk, so the hero drops through the far side of the gap.
        if (stick_too_short) continue;
        land_hero(line.getMinY());
        h = hero->getBoundingBox();
    }

    if (!bridge_stick) return;
    const Vec2 foot = scene_position(bridge_stick);
    const Rect stick(foot.x, foot.y, static_cast<float>(stick_length), 0);
    // The stick meets the whole hero box, whatever the stick's rotation: it is the line from
    // its foot to the right.
    if (!stick.intersectsRect(h)) return;
    if (stick_length < kShortestHoldingStick) stick_too_short = true;
    land_hero(stick_base_y - kHeightOnStick);
}

void Gameplay::land_hero(float y) {
    is_falling = false;
    is_jumping = false;
    if (hero->isRunningAction(kJumpTag)) hero->stopActionByTag(kJumpTag);
    hero->setPositionY(y);
    if (!hero->isRunningAction(kRunTag) && !is_ducking) hero->setTexture("hero.png");
}

// A rising hero that meets an upper platform with its head stops there; the support step
// pulls it down again from the next frame on.
void Gameplay::step_head_bump() {
    Rect h = hero->getBoundingBox();  // taken again after a bump, which moves the hero
    for (size_t i = 0; i < upper_x.size(); ++i) {
        const Rect line = map_line(upper_x[i], upper_y[i], upper_width[i]);
        if (!line.intersectsRect(Rect(h.getMinX(), h.getMaxY() - kHeadHeight, kHeadWidth, kHeadHeight))) continue;
        if (!is_jumping || is_falling) continue;
        hero->stopAllActions();
        hero->setPositionY(line.getMinY() - kBumpDrop);
        is_jumping = false;
        h = hero->getBoundingBox();
    }
}
