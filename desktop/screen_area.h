#pragma once
// Pixel rectangles of the desktop window: the shape the window opens with (16:9 unless
// --screen names another) and the mapping between window fractions and the screen's pixels.
// The whole window is the screen: the view fits the design area into it and the game draws
// its world into the margins.

#include "engine/types.h"

namespace desktop {

struct PixelRect {
    int x = 0, y = 0, w = 1, h = 1;  // pixels, origin top left
    bool operator==(const PixelRect&) const = default;
};

// The largest rectangle of shape aspectW:aspectH centred in an output of outW x outH pixels
// (never smaller than one pixel each way).
PixelRect screenArea(int outW, int outH, int aspectW, int aspectH);

// A point of the window in fractions of its size (0..1, origin top left) to pixels of the
// screen (origin its top left corner), and back.
engine::Vec2 windowFractionToScreen(engine::Vec2 fraction, int outW, int outH, const PixelRect& screen);
engine::Vec2 screenToWindowFraction(engine::Vec2 pixel, int outW, int outH, const PixelRect& screen);

}  // namespace desktop
