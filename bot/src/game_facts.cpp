/*
 * Converts between frames held and stick length by repeating the runner's growth step from scale
 * 1.
 */
#include "bot/game_facts.h"

namespace bot::facts {

int stickLength(int frames) {
    float scale = 1.0f;
    for (int i = 0; i < frames && runner::grow_stick(scale); ++i) {
    }
    return frames > 0 ? runner::stick_length_at(scale) : 0;
}

// Gives 0 if the unscaled stick already reaches length, and stops counting once growth is refused.
int holdFramesFor(float length) {
    float scale = 1.0f;
    int frames = 0;
    while (runner::stick_length_at(scale) < length && runner::grow_stick(scale)) ++frames;
    return frames;
}

}  // namespace bot::facts
