/*
 * Fits the largest centred rectangle of a given shape into an output, and converts points between
 * window fractions and pixels counted from a rectangle's corner. The two conversions undo each
 * other only when given the same output size and rectangle.
 */
#include "screen_area.h"

#include <algorithm>
#include <cmath>

namespace desktop {

PixelRect screenArea(int outW, int outH, int aspectW, int aspectH) {
    outW = std::max(outW, 1);
    outH = std::max(outH, 1);
    PixelRect r;
    // Integer cross-multiplication keeps an exact 16:9 output exactly whole.
    const long long wideBy = static_cast<long long>(outW) * aspectH, tallBy = static_cast<long long>(outH) * aspectW;
    if (wideBy >= tallBy) {  // the output is wider than the shape: full height
        r.h = outH;
        r.w = static_cast<int>(std::lround(static_cast<double>(outH) * aspectW / aspectH));
    } else {  // taller: full width
        // For 16:9 in 1000 x 1000, 9000 is less than 16000, so w is 1000 and h is 562.5 rounded to
        // 563.
        r.w = outW;
        r.h = static_cast<int>(std::lround(static_cast<double>(outW) * aspectH / aspectW));
    }
    // Rounding can reach 0: a 3:1 shape in an output one pixel wide gives a height of 0.33.
    r.w = std::clamp(r.w, 1, outW);
    r.h = std::clamp(r.h, 1, outH);
    r.x = (outW - r.w) / 2;
    r.y = (outH - r.h) / 2;
    return r;
}

engine::Vec2 windowFractionToScreen(engine::Vec2 f, int outW, int outH, const PixelRect& s) {
    return {f.x * static_cast<float>(outW) - static_cast<float>(s.x),
            f.y * static_cast<float>(outH) - static_cast<float>(s.y)};
}

engine::Vec2 screenToWindowFraction(engine::Vec2 p, int outW, int outH, const PixelRect& s) {
    return {(p.x + static_cast<float>(s.x)) / static_cast<float>(std::max(outW, 1)),
            (p.y + static_cast<float>(s.y)) / static_cast<float>(std::max(outH, 1))};
}

}  // namespace desktop
