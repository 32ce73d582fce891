#include "runner_pilot.h"

#include <algorithm>

namespace scenarios {

using engine::Rect;
using engine::Sprite;
using engine::Vec2;

namespace {
// What the player sees of an entity: its picture's box in the scene.
Rect seen(const Sprite* s) {
    const Rect box = s->getBoundingBox();
    const Vec2 origin = s->getParent()->toWorld(box.origin);
    return Rect(origin.x, origin.y, box.size.width, box.size.height);
}
constexpr float kJumpLead = 50;     // how far ahead a hazard's box is when the jump starts
constexpr float kEdgeLead = 16;     // how far ahead of the feet a ground line ends at the jump
constexpr float kDuckLead = 160;    // how far ahead a bird at duck height is when ducking starts
constexpr float kStepClimbed = 64;  // the feet climb steps up to this height on their own
constexpr int kDropFrames = 32;     // the stick's 0.5 s drop and a frame to spare
// A bird flying lower than this above the feet is jumped; up to the standing hero's height
// it is ducked under.
constexpr float kJumpedBirdHeight = 80;
// A bird this far ahead meets the hero before a jump started now is over.
constexpr float kBirdArrivesDuringAJump = 450;
// Where the hero stops to let a bird come: far enough from the hazard or edge ahead that a
// running jump over the bird clears it too.
constexpr float kWaitLead = 60;
}  // namespace

bool RunnerPilot::frame() {
    decide();
    return session_.frames(1) == 1;
}

void RunnerPilot::decide() {
    Gameplay* game = session_.game();
    if (!game || game->is_game_over || !game->update_started) return;
    if (jumpDown_) {
        session_.releaseJump();
        jumpDown_ = false;
    }
    if (game->bridge_button || bridge_ || waitForDrop_ > 0) {
        bridge(game);
        return;
    }
    const bool duckNow = birdAtDuckHeight(game);
    // A jump for anything but a bird would meet a bird flying in meanwhile: stop short of the
    // hazard or edge and let the bird come; a low one is jumped running, which carries the
    // hero over the hazard too.
    const bool flyingIn = birdFlyingIn(game);
    const bool birdNow = lowBirdNear(game);
    const bool wait = flyingIn && !birdNow && (threatAhead(game, kWaitLead) || edgeAhead(game, kWaitLead));
    const bool wantJump = birdNow || (!flyingIn && (threatAhead(game, kJumpLead) || edgeAhead(game, kEdgeLead)));
    // The world starts again only under a standing hero: a jump made while waiting comes
    // down where it went up.
    const bool standing = !game->is_jumping && !game->is_falling;
    if (pedal_ == wait && (wait || standing)) {
        if (wait)
            session_.releasePedal();
        else
            session_.holdPedal();
        pedal_ = !wait;
    }
    if (duckNow != duck_) {
        if (duckNow) {
            session_.holdDuck();
            ++ducks_;
        } else {
            session_.releaseDuck();
        }
        duck_ = duckNow;
    }
    if (duck_ || game->is_jumping || game->is_falling || !game->jump_button->isEnabled()) return;
    if (wantJump) {
        session_.pressJump();
        jumpDown_ = true;
        ++jumps_;
    }
}

// At a zone: stop, grow a stick long enough for the gap and short of any fire stick beyond
// it, let it drop, then walk on.
void RunnerPilot::bridge(Gameplay* game) {
    if (waitForDrop_ > 0) {
        if (--waitForDrop_ == 0) {
            session_.holdPedal();
            pedal_ = true;
        }
        return;
    }
    if (!bridge_) {
        if (pedal_) {
            session_.releasePedal();
            pedal_ = false;
        }
        if (duck_) {
            session_.releaseDuck();
            duck_ = false;
        }
        stickTarget_ = stickTarget(game);
        session_.holdBridge();
        bridge_ = true;
        ++bridges_;
        return;
    }
    // The release arrives in the next frame, which grows the stick once more (6 units).
    if (game->stick_length + 6 >= stickTarget_ && game->bridge_stick) {
        session_.releaseBridge();
        bridge_ = false;
        waitForDrop_ = kDropFrames;
    }
}

int32_t RunnerPilot::stickTarget(Gameplay* game) const {
    const float edge = game->stick_base_x;
    float farGround = edge + 384;
    for (size_t i = 0; i < game->ground_x.size(); ++i)
        if (game->ground_x[i] > edge) {
            farGround = static_cast<float>(game->ground_x[i]);
            break;
        }
    float longest = 840;
    for (const Sprite* f : game->firesticks)
        if (f && f->getPositionX() >= edge && f->getPositionX() <= edge + 904)
            longest = std::min(longest, f->getPositionX() - 32 - edge - 8);
    const float shortest = std::max(384.0f, farGround - edge - 80 + 16);
    if (mistake_ == Mistake::ShortStick) return 100;
    if (mistake_ == Mistake::BurntStick) return static_cast<int32_t>(std::min(840.0f, longest + 100));
    return static_cast<int32_t>((shortest + longest) / 2);
}

bool RunnerPilot::threatAhead(Gameplay* game, float lead) const {
    const Rect hero = game->hero->getBoundingBox();
    auto near = [&](const Sprite* s, float lead) {
        const Rect box = seen(s);
        const float ahead = box.getMinX() - hero.getMaxX();
        return ahead >= -8 && ahead <= lead && box.getMinY() < hero.getMaxY() && box.getMaxY() > hero.getMinY();
    };
    for (size_t i = 0; i < game->rabbits.size(); ++i)
        if (game->rabbits[i] && near(game->rabbits[i], lead + (game->rabbit_awake[i] ? 12 : 0))) return true;
    if (mistake_ != Mistake::FireNotJumped)
        for (const Sprite* s : game->fires)
            if (near(s, lead)) return true;
    for (const Sprite* s : game->spikes)
        if (near(s, lead)) return true;
    return false;
}

// Birds low enough to be jumped: their bottom near the feet.
bool RunnerPilot::lowBirdNear(Gameplay* game) const {
    if (mistake_ == Mistake::BirdNotDodged) return false;
    const Rect hero = game->hero->getBoundingBox();
    for (size_t i = 0; i < game->birds.size(); ++i) {
        const Rect box = seen(game->birds[i]);
        const float ahead = box.getMinX() - hero.getMaxX();
        const float lead = kJumpLead + (game->bird_awake[i] ? 70 : 0);
        if (box.getMinY() < hero.getMinY() + kJumpedBirdHeight && ahead >= -8 && ahead <= lead) return true;
    }
    return false;
}

bool RunnerPilot::birdFlyingIn(Gameplay* game) const {
    const Rect hero = game->hero->getBoundingBox();
    for (size_t i = 0; i < game->birds.size(); ++i) {
        if (!game->bird_awake[i]) continue;
        const Rect box = seen(game->birds[i]);
        if (box.getMinX() - hero.getMaxX() <= kBirdArrivesDuringAJump && box.getMaxX() >= hero.getMinX() - 20)
            return true;
    }
    return false;
}

bool RunnerPilot::birdAtDuckHeight(Gameplay* game) const {
    if (mistake_ == Mistake::BirdNotDodged) return false;
    const Rect hero = game->hero->getBoundingBox();
    const float feet = hero.getMinY();
    for (size_t i = 0; i < game->birds.size(); ++i) {
        const Rect box = seen(game->birds[i]);
        const float above = box.getMinY() - feet;
        if (above < kJumpedBirdHeight || above > 136) continue;  // jumped, or over the hero's head
        const float ahead = box.getMinX() - hero.getMaxX();
        if (ahead <= kDuckLead && box.getMaxX() >= hero.getMinX() - 20) return true;
    }
    return false;
}

// The ground under the feet ends just ahead, and what follows is a gap or a step too high
// for the feet to climb.
bool RunnerPilot::edgeAhead(Gameplay* game, float lead) const {
    if (mistake_ == Mistake::GapNotJumped) return false;
    const Rect hero = game->hero->getBoundingBox();
    const float feetRight = hero.getMinX() + 80;
    const float mapX = game->chunk_map->getPositionX();
    for (size_t i = 0; i < game->ground_x.size(); ++i) {
        const float y = static_cast<float>(game->ground_y[i]);
        if (y != hero.getMinY()) continue;
        const float end = mapX + static_cast<float>(game->ground_x[i] + game->ground_width[i]);
        const float ahead = end - feetRight;
        if (ahead < 0 || ahead > lead) continue;
        for (size_t j = 0; j < game->ground_x.size(); ++j)
            if (std::abs(mapX + static_cast<float>(game->ground_x[j]) - end) < 1 &&
                static_cast<float>(game->ground_y[j]) <= y + kStepClimbed)
                return false;  // the ground goes on, lower or a small step up
        return true;
    }
    return false;
}

}  // namespace scenarios
