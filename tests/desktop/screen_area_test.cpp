// The phone's screen inside a window of any shape, and touches mapped into it.

#include "screen_area.h"

#include <gtest/gtest.h>

namespace {

using desktop::PixelRect;

struct AreaCase {
    int outW, outH, aspectW, aspectH;
    PixelRect expected;
};

TEST(ScreenArea, IsTheLargestCentredRectangleOfTheScreensShape) {
    const AreaCase cases[] = {
        {1280, 720, 16, 9, {0, 0, 1280, 720}},        // already 16:9: no bars
        {640, 480, 16, 9, {0, 60, 640, 360}},         // 4:3: bars above and below
        {600, 600, 16, 9, {0, 131, 600, 338}},        // square
        {2000, 720, 16, 9, {360, 0, 1280, 720}},      // very wide: bars left and right
        {1280, 720, 2400, 1080, {0, 72, 1280, 576}},  // a 20:9 phone in a 16:9 window
        {1, 1, 16, 9, {0, 0, 1, 1}},                  // never empty
    };
    for (const AreaCase& c : cases) {
        const PixelRect r = desktop::screenArea(c.outW, c.outH, c.aspectW, c.aspectH);
        EXPECT_EQ(r, c.expected) << c.outW << "x" << c.outH << " for " << c.aspectW << ":" << c.aspectH << " got "
                                 << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

TEST(ScreenArea, WindowPointsMapIntoTheScreenAndBack) {
    const PixelRect screen = desktop::screenArea(640, 480, 16, 9);
    const engine::Vec2 middle = desktop::windowFractionToScreen({0.5f, 0.5f}, 640, 480, screen);
    EXPECT_FLOAT_EQ(middle.x, 320);
    EXPECT_FLOAT_EQ(middle.y, 180);
    // The top bar lies above the screen.
    EXPECT_LT(desktop::windowFractionToScreen({0.5f, 0.05f}, 640, 480, screen).y, 0);
    const engine::Vec2 back = desktop::screenToWindowFraction({100, 300}, 640, 480, screen);
    const engine::Vec2 again = desktop::windowFractionToScreen(back, 640, 480, screen);
    EXPECT_FLOAT_EQ(again.x, 100);
    EXPECT_FLOAT_EQ(again.y, 300);
}

}  // namespace
