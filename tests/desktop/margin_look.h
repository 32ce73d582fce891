#pragma once
// What a screenshot shows along a line of pixels, to tell the world from a band: a letterbox
// bar or a flat fill is one colour, the jungle, the ground and the sky are many.

#include <cstdint>
#include <set>

#include "engine/texture.h"

namespace desktoptest {

struct LineLook {
    size_t colours = 0;  // distinct colours
    int black = 0;       // pixels that are (nearly) black
};

// The n pixels from (x0, y0) in steps of (dx, dy), picture pixels from the top left.
inline LineLook lookAlong(const engine::Image& img, int x0, int y0, int dx, int dy, int n) {
    std::set<uint32_t> seen;
    LineLook look;
    for (int k = 0; k < n; ++k) {
        const engine::Color4B px = img.pixel(x0 + k * dx, y0 + k * dy);
        seen.insert(uint32_t{px.r} << 16 | uint32_t{px.g} << 8 | px.b);
        look.black += px.r + px.g + px.b < 30;
    }
    look.colours = seen.size();
    return look;
}

}  // namespace desktoptest
