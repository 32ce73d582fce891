// The new player's hints: the pedal's until it is held, and the first hazard's of a run, on
// the button that passes it, while that move is not learned (FirstRunHints).

#include "Gameplay.h"

using namespace engine;

void Gameplay::step_hints() {
    if (is_running) hints.ran();
    const float heroX = hero->getPositionX();
    if (hints.wants_first_hazard()) {
        // The nearest hazard ahead, in view: jumped over (fires, spikes) or onto (rabbits), or
        // ducked under (birds).
        Sprite* nearest = nullptr;
        FirstRunHints::Move move = FirstRunHints::Move::Jump;
        float nearestX = heroX + FirstRunHints::kHazardAhead;
        auto look = [&](const std::vector<Sprite*>& hazards, FirstRunHints::Move passes) {
            for (Sprite* hazard : hazards) {
                if (!hazard || !hazard->getParent()) continue;
                const float x = scene_position(hazard).x;
                if (x <= heroX || x >= nearestX) continue;
                nearest = hazard;
                nearestX = x;
                move = passes;
            }
        };
        look(rabbits, FirstRunHints::Move::Jump);
        look(fires, FirstRunHints::Move::Jump);
        look(spikes, FirstRunHints::Move::Jump);
        look(birds, FirstRunHints::Move::Duck);
        if (nearest) {
            const Vec2 button = move == FirstRunHints::Move::Jump ? kJumpButtonPosition : kDownButtonPosition;
            hints.first_hazard(nearest, move, button);
        }
    }
    hints.step(heroX);
}
