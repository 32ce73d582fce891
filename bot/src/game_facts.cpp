#include "bot/game_facts.h"

namespace bot::facts {

namespace {
// One frame's growth, as the game adds it: never past the largest scale.
bool grow(float& scale) {
    if (scale >= kStickMaxScale) return false;
    scale += kStickGrowth;
    return true;
}

int lengthAt(float scale) {
    return static_cast<int>(scale * kStickUnitsPerScale);
}
}  // namespace

int stickLength(int frames) {
    float scale = 1.0f;
    for (int i = 0; i < frames && grow(scale); ++i) {
    }
    return frames > 0 ? lengthAt(scale) : 0;
}

int holdFramesFor(float length) {
    float scale = 1.0f;
    int frames = 0;
    while (lengthAt(scale) < length && grow(scale)) ++frames;
    return frames;
}

}  // namespace bot::facts
