// The software renderer: where quads land, what colour their pixels get under every blend pair,
// and that nothing spills outside a quad or the picture. With the SDL backend linked in, SDL's
// own software renderer draws the same quads through SdlCanvas and must agree at chosen points.

#include "engine/software_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include "engine_fixture.h"

#ifdef KAVAROO_HAS_SDL_BACKEND
#include <SDL.h>

#include "engine/sdl_canvas.h"
#endif

namespace {

using engine::Affine;
using engine::BlendFactor;
using engine::BlendFunc;
using engine::Color4B;
using engine::Image;
using engine::Quad;
using engine::Rect;
using engine::SoftwareCanvas;
using engine::Texture;
using engine::Vec2;

// Opaque primaries with channels at 0 or 255 keep the colours at least 255 apart in some channel,
// far beyond the tolerance near() grants.
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};
// Three different channel values, none of them 0 or 255, so a pixel left alone can't be mistaken
// for a quarter of the test texture, for black, or for itself with two colour channels swapped.
constexpr Color4B kBackground{20, 40, 60, 255};

// std::to_string takes the 8-bit channels as integers, so a failure message shows numbers such as
// (20,40,60,255) rather than characters.
std::string str(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

::testing::AssertionResult near(Color4B got, Color4B want, int tol = 2) {
    // The limit is inclusive: with the default tolerance of 2, 126 and 130 both pass for 128 and
    // 131 fails. Each channel is judged alone, alpha as well, so a wrong alpha fails even where
    // the colour is right.
    auto off = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) > tol; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a)) {
        return ::testing::AssertionFailure() << "got " << str(got) << ", want " << str(want);
    }
    return ::testing::AssertionSuccess();
}

// The pixel showing design point (x, y) on a canvas of the default mapping (one pixel a unit).
Color4B at(const SoftwareCanvas& canvas, float x, float y) {
    // Design y runs up and picture rows run down. On a 720-row canvas y = 100.4 floors to 100 and
    // gives row 720 - 1 - 100 = 619. This holds only while the visible area starts at (0, 0) at
    // one pixel a unit, and the point has to lie inside the picture, as nothing is clamped here.
    int px = static_cast<int>(std::floor(x));
    int py = canvas.height() - 1 - static_cast<int>(std::floor(y));
    return canvas.image().pixel(px, py);
}

// `fn` is asked once for each pixel, with y = 0 as the top row, the opposite direction to design
// y.
Image makeImage(int w, int h, const std::function<Color4B(int, int)>& fn) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, fn(x, y));
    return img;
}

// 64 x 64, quarters red (top left), green (top right), blue (bottom left), white (bottom right).
Texture quartersTexture() {
    // The quarters meet at texel 32 both ways, so the middle of each lies 16 texels from the
    // nearest change of colour.
    return Texture("quarters", makeImage(64, 64, [](int x, int y) {
                       if (y < 32) return x < 32 ? kRed : kGreen;
                       return x < 32 ? kBlue : kWhite;
                   }));
}

// A quad showing the whole of a w x h picture, its node space mapped to the world by `m`.
Quad nodeQuad(const Affine& m, float w, float h, Color4B color = kWhite) {
    // Corner order is bottom left, bottom right, top left, top right in node space, where y runs
    // up. The uv are in texels with v running down, which is why the two bottom corners carry v =
    // h. Swap either pair and the picture comes out mirrored.
    Quad q;
    q.pos[0] = m.apply({0, 0});
    q.pos[1] = m.apply({w, 0});
    q.pos[2] = m.apply({0, h});
    q.pos[3] = m.apply({w, h});
    q.uv[0] = {0, h};
    q.uv[1] = {w, h};
    q.uv[2] = {0, 0};
    q.uv[3] = {w, 0};
    q.color = color;
    return q;
}

// The uv span the rect's own size in texels, so a texture is shown whole only if it has the same
// size as the rect. For a plain fill they don't matter.
Quad rectQuad(Rect r, Color4B color = kWhite) {
    return nodeQuad(Affine::translate(r.origin.x, r.origin.y), r.size.width, r.size.height, color);
}

// The visible area stays the full 1280 x 720 design area whatever w and h are, so at() fits the
// result only at the default size.
SoftwareCanvas canvasWith(Color4B background, int w = 1280, int h = 720) {
    SoftwareCanvas c(w, h, Rect(0, 0, 1280, 720));
    c.clear(background);
    return c;
}

// Compares exactly, alpha included and without tolerance, and walks the size of `before`, so
// `after` has to be at least that large.
int changedPixels(const Image& before, const Image& after) {
    int n = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
            if (!(before.pixel(x, y) == after.pixel(x, y))) ++n;
    return n;
}

// Node-space points of the quarters texture (y up) and the colour each shows.
struct Probe {
    // A point in the texture's 64 x 64 node space, or just outside it.
    Vec2 local;
    Color4B color;
};
// The inner points sit in the middle of each quarter, where neither edge rounding nor a
// neighbouring quarter can reach. The outer ones lie 6 units past each side, which is still 3
// pixels at the smallest scale used below (0.5), so they catch a quad that spills over.
const std::vector<Probe> kQuarterProbes = {
    {{16, 48}, kRed},        {{48, 48}, kGreen},      {{16, 16}, kBlue},       {{48, 16}, kWhite},
    {{-6, 32}, kBackground}, {{70, 32}, kBackground}, {{32, -6}, kBackground}, {{32, 70}, kBackground},
};

TEST(SoftwareCanvas, QuartersLandWhereTheTransformPutsThem) {
    struct Case {
        const char* name;
        Affine toWorld;
    };
    // Products apply from right to left: this moves the texture's middle to the origin first, so
    // that the turn or flip happens about the middle, and the leftmost translate then puts it in
    // place. Without it the picture would swing about its bottom-left corner.
    const Affine centre = Affine::translate(-32, -32);
    const std::vector<Case> cases = {
        {"unmoved", Affine::translate(100, 100)},
        {"fractional position", Affine::translate(100.37f, 200.81f)},
        {"turned 90", Affine::translate(300, 300) * Affine::rotateClockwise(90) * centre},
        {"turned 180", Affine::translate(300, 300) * Affine::rotateClockwise(180) * centre},
        {"turned -30", Affine::translate(640, 360) * Affine::rotateClockwise(-30) * centre},
        {"turned 45, scaled 3",
         Affine::translate(640, 360) * Affine::rotateClockwise(45) * Affine::scale(3, 3) * centre},
        {"flipped x, twice as wide", Affine::translate(500, 300) * Affine::scale(-2, 1) * centre},
        {"flipped y, half as tall", Affine::translate(500, 300) * Affine::scale(1, -0.5f) * centre},
        {"scaled 1.5 unturned", Affine::translate(900, 500) * Affine::scale(1.5f, 1.5f)},
        {"squashed 0.75 x 2", Affine::translate(900, 200) * Affine::scale(0.75f, 2)},
    };
    Texture tex = quartersTexture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareCanvas canvas = canvasWith(kBackground);
        Quad q = nodeQuad(c.toWorld, 64, 64);
        canvas.drawQuads(&tex, &q, 1, BlendFunc::ALPHA);
        for (const Probe& p : kQuarterProbes) {
            // The probe goes through the same transform as the quad's corners, so this checks
            // drawing against the corners, not whether the transform itself turns the right way.
            // The quarter-turn test below covers the direction with fixed numbers.
            Vec2 w = c.toWorld.apply(p.local);
            EXPECT_TRUE(near(at(canvas, w.x, w.y), p.color)) << "at local (" << p.local.x << "," << p.local.y << ")";
        }
    }
}

TEST(SoftwareCanvas, QuarterTurnClockwiseMovesTopLeftToTopRight) {
    // Corners written out by hand: the square [100, 164] x [100, 164] turned 90 degrees
    // clockwise about its centre, so its bottom-left corner sits at the top left.
    Texture tex = quartersTexture();
    Quad q;
    // Corner 0, the picture's bottom left, goes to the top left and corner 2, its top left, goes
    // to (164, 164), the top right. The red quarter is therefore expected around (148, 148). No
    // Affine takes part, so an error there can't cancel out.
    q.pos[0] = {100, 164};
    q.pos[1] = {100, 100};
    q.pos[2] = {164, 164};
    q.pos[3] = {164, 100};
    q.uv[0] = {0, 64};
    q.uv[1] = {64, 64};
    q.uv[2] = {0, 0};
    q.uv[3] = {64, 0};
    SoftwareCanvas canvas = canvasWith(kBackground);
    canvas.drawQuads(&tex, &q, 1, BlendFunc::ALPHA);
    EXPECT_TRUE(near(at(canvas, 148, 148), kRed));    // top right
    EXPECT_TRUE(near(at(canvas, 148, 116), kGreen));  // bottom right
    EXPECT_TRUE(near(at(canvas, 116, 116), kWhite));  // bottom left
    EXPECT_TRUE(near(at(canvas, 116, 148), kBlue));   // top left
}

TEST(SoftwareCanvas, DesignYUpMapsToPictureRowsFromTheTop) {
    SoftwareCanvas canvas = canvasWith(kBackground);
    Quad q = rectQuad(Rect(0, 0, 1, 1), kRed);
    canvas.drawQuads(nullptr, &q, 1, BlendFunc::ALPHA);
    // The unit square at the design origin is exactly one pixel, the first of the last row. The
    // three checks after it rule out an upside-down picture and a quad that is a pixel too wide or
    // too tall.
    EXPECT_TRUE(near(canvas.image().pixel(0, 719), kRed));
    EXPECT_TRUE(near(canvas.image().pixel(0, 0), kBackground));
    EXPECT_TRUE(near(canvas.image().pixel(1, 719), kBackground));
    EXPECT_TRUE(near(canvas.image().pixel(0, 718), kBackground));
}

TEST(SoftwareCanvas, AxisAlignedQuadCoversExactlyItsPixels) {
    struct Case {
        const char* name;
        Rect rect;
        // How many pixels have their centre both in the rect and in the picture.
        int expected;
    };
    // A pixel counts when its centre, at a half unit, is covered. The sliver from 10.1 to 10.4
    // misses the centre at 10.5, so it draws 0. With edges at 100.5 and 164.5 both edges hit
    // centres and just one of them may count, giving 64 a side, not 65 or 63. Past the corner, x
    // 1275 to 1280 and y 0 to 5 remain: 25 pixels. The huge and far cases have coordinates that
    // don't fit a 32-bit int.
    const std::vector<Case> cases = {
        {"whole units", Rect(100, 100, 64, 64), 64 * 64},
        {"half-unit edges", Rect(100.5f, 100.5f, 64, 64), 64 * 64},
        {"thin sliver between centres", Rect(10.1f, 10.1f, 0.3f, 5), 0},
        {"half off the left", Rect(-32, 300, 64, 10), 32 * 10},
        {"half off the top", Rect(300, 715, 10, 10), 10 * 5},
        {"past the bottom right corner", Rect(1275, -5, 10, 10), 5 * 5},
        {"huge", Rect(-1e30f, -1e30f, 2e30f, 2e30f), 1280 * 720},
        {"far away", Rect(1e9f, 1e9f, 64, 64), 0},
        {"zero width", Rect(10, 10, 0, 64), 0},
    };
    Texture tex = quartersTexture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareCanvas canvas = canvasWith(kBlack);
        Image before = canvas.image();
        // Opaque yellow on black alters whatever it touches, so counting changed pixels counts
        // covered ones.
        Quad q = rectQuad(c.rect, {255, 255, 0, 255});
        canvas.drawQuads(nullptr, &q, 1, BlendFunc::ALPHA);
        EXPECT_EQ(changedPixels(before, canvas.image()), c.expected);
        // The textured path covers the same pixels.
        SoftwareCanvas textured = canvasWith(kBlack);
        // The texture is scaled to the rect instead of using rectQuad(), whose uv would follow the
        // rect's size and run past the 64 texels. None of the four quarter colours is black, so
        // each covered pixel still counts as changed. A zero width becomes a scale of 0.
        q = nodeQuad(Affine::translate(c.rect.origin.x, c.rect.origin.y) *
                         Affine::scale(c.rect.size.width / 64, c.rect.size.height / 64),
                     64, 64);
        textured.drawQuads(&tex, &q, 1, BlendFunc::ALPHA);
        EXPECT_EQ(changedPixels(before, textured.image()), c.expected);
    }
}

TEST(SoftwareCanvas, TurnedQuadStaysInsideItsOutline) {
    // A 100 x 100 square turned 30 degrees: every changed pixel centre lies inside the square
    // (within half a pixel), and the count matches its area.
    const Affine m = Affine::translate(400, 300) * Affine::rotateClockwise(30) * Affine::translate(-50, -50);
    // The inverse takes a pixel's centre back to the square's own space, where the turned outline
    // is simply 0 to 100 on both axes.
    const Affine inv = m.inverse();
    SoftwareCanvas canvas = canvasWith(kBlack);
    Image before = canvas.image();
    Quad q = nodeQuad(m, 100, 100, kGreen);
    canvas.drawQuads(nullptr, &q, 1, BlendFunc::ALPHA);
    int changed = 0;
    for (int py = 0; py < 720; ++py) {
        for (int px = 0; px < 1280; ++px) {
            if (before.pixel(px, py) == canvas.image().pixel(px, py)) continue;
            ++changed;
            // 720 - (py + 0.5) is the design y of the centre of row py: row 719 gives 0.5.
            Vec2 local = inv.apply({px + 0.5f, 720 - (py + 0.5f)});
            // ASSERT ends the test at the first stray pixel, since a real failure could otherwise
            // print thousands of lines.
            ASSERT_TRUE(local.x > -0.5f && local.x < 100.5f && local.y > -0.5f && local.y < 100.5f)
                << "pixel " << px << "," << py << " lies outside";
        }
    }
    // The slanted edges cut through pixels, so the count can't be exact. The allowance of 100 is
    // 1% of the area.
    EXPECT_NEAR(changed, 100 * 100, 100);
}

TEST(SoftwareCanvas, NeighbouringQuadsNeitherOverlapNorLeaveGaps) {
    // Additive grey on black: a pixel drawn twice would read 200, a gap 0.
    struct Case {
        const char* name;
        Affine toWorld;
    };
    const std::vector<Case> cases = {
        {"grid at fractional offset", Affine::translate(100.25f, 100.75f)},
        {"grid turned 30", Affine::translate(600, 200) * Affine::rotateClockwise(30)},
        {"grid scaled 0.7", Affine::translate(50.5f, 400.5f) * Affine::scale(0.7f, 0.7f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareCanvas canvas = canvasWith({0, 0, 0, 255});
        // Sixteen tiles of 37 units make a 148-unit square. Neighbours compute their shared edge
        // from separate transforms, which is where a rounding difference would show up as a gap or
        // a double hit.
        std::vector<Quad> tiles;
        for (int ty = 0; ty < 4; ++ty)
            for (int tx = 0; tx < 4; ++tx)
                tiles.push_back(
                    nodeQuad(c.toWorld * Affine::translate(tx * 37.0f, ty * 37.0f), 37, 37, {100, 100, 100, 255}));
        // The tiles go in as one call, so shared edges are tested between quads of the same batch.
        canvas.drawQuads(nullptr, tiles.data(), tiles.size(), BlendFunc::ADDITIVE);
        // Every pixel centre well inside the 148 x 148 grid reads exactly 100.
        const Affine inv = c.toWorld.inverse();
        int checked = 0;
        for (int py = 0; py < 720; ++py) {
            for (int px = 0; px < 1280; ++px) {
                Vec2 local = inv.apply({px + 0.5f, 720 - (py + 0.5f)});
                // Leaves out a 2-unit border, where the grid's outer edge may or may not take a
                // pixel. The inner seams at 37, 74 and 111 stay in.
                if (local.x < 2 || local.y < 2 || local.x > 146 || local.y > 146) continue;
                ++checked;
                // No tolerance is needed: the grey is opaque, so adding it once to 0 gives exactly
                // 100.
                ASSERT_EQ(canvas.image().pixel(px, py).r, 100) << "pixel " << px << "," << py;
            }
        }
        // Guards against a loop that skips everything and passes. Even the smallest grid, at 0.7,
        // has about 144 x 0.7 = 101 pixels a side left to check, some 10,000 in all.
        EXPECT_GT(checked, 5000);
    }
}

TEST(SoftwareCanvas, NonParallelogramQuadFillsBothHalvesOnce) {
    // A trapezoid (not a parallelogram): split along pos[1]-pos[2]; the diagonal must not
    // be drawn twice.
    SoftwareCanvas canvas = canvasWith({0, 0, 0, 255});
    Quad q;
    q.pos[0] = {100, 100};
    q.pos[1] = {300, 100};
    q.pos[2] = {150, 200};
    q.pos[3] = {250, 200};
    q.color = {100, 100, 100, 255};
    // Additive blending makes overdraw visible: a pixel filled by both triangles would read 200,
    // which the loop below rejects.
    canvas.drawQuads(nullptr, &q, 1, BlendFunc::ADDITIVE);
    int drawn = 0;
    for (int py = 0; py < 720; ++py)
        for (int px = 0; px < 1280; ++px) {
            uint8_t r = canvas.image().pixel(px, py).r;
            ASSERT_TRUE(r == 0 || r == 100) << "pixel " << px << "," << py << " reads " << int(r);
            drawn += r == 100;
        }
    // The allowance of 150 is 1% of the 15,000 units of area, for pixels cut by the slanted sides.
    EXPECT_NEAR(drawn, (200 + 100) / 2 * 100, 150);  // the trapezoid's area
    EXPECT_EQ(at(canvas, 200, 150).r, 100);
    // The left edge runs from (100, 100) to (150, 200), so at y = 190 it is at x = 145, and 120
    // lies outside although it is within the quad's bounding box.
    EXPECT_EQ(at(canvas, 120, 190).r, 0);  // outside the slanted left edge
}

TEST(SoftwareCanvas, DegenerateAndBrokenQuadsDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Quad> quads;
    Quad point;  // all corners at one spot
    for (Vec2& p : point.pos) p = {200, 200};
    quads.push_back(point);
    // Its corners are all different, but the area is zero, so a check for equal corners alone
    // would not catch it.
    Quad line = point;  // corners on one line
    line.pos[1] = {300, 300};
    line.pos[2] = {250, 250};
    line.pos[3] = {350, 350};
    quads.push_back(line);
    // Just one coordinate is broken in this quad and one in the next; the other corners describe
    // an ordinary visible square, so drawing any part of it would show.
    Quad withNan = rectQuad(Rect(100, 100, 50, 50));
    withNan.pos[3].x = nan;
    quads.push_back(withNan);
    Quad withInf = rectQuad(Rect(100, 100, 50, 50));
    withInf.pos[0].y = inf;
    quads.push_back(withInf);
    Texture tex = quartersTexture();
    SoftwareCanvas canvas = canvasWith(kBackground);
    Image before = canvas.image();
    // One, Zero replaces the destination with the source whatever its alpha, so even a fully
    // transparent quad would leave a trace.
    canvas.drawQuads(nullptr, quads.data(), quads.size(), BlendFunc{BlendFactor::One, BlendFactor::Zero});
    // Added only after the untextured call: its corners are valid, so without a texture it would
    // rightly be drawn as a plain square.
    Quad nanUv = rectQuad(Rect(100, 100, 50, 50));  // only a textured quad reads its uv
    nanUv.uv[1].x = nan;
    quads.push_back(nanUv);
    canvas.drawQuads(&tex, quads.data(), quads.size(), BlendFunc::ALPHA);
    // One comparison covers both calls, because the canvas was not cleared between them.
    EXPECT_EQ(changedPixels(before, canvas.image()), 0);
}

TEST(SoftwareCanvas, HugeTurnedQuadClipsToThePicture) {
    SoftwareCanvas canvas = canvasWith(kBlack);
    // The centre is on the screen and the sides are 10 million units away, so the picture lies
    // wholly inside. The four corner points below fail if clipping such far edges loses part of a
    // row or column.
    Quad q = nodeQuad(Affine::translate(640, 360) * Affine::rotateClockwise(10) * Affine::translate(-1e7f, -1e7f), 2e7f,
                      2e7f, kRed);
    canvas.drawQuads(nullptr, &q, 1, BlendFunc::ALPHA);
    for (Vec2 p : {Vec2{0, 0}, Vec2{1279, 719}, Vec2{640, 360}, Vec2{0, 719}, Vec2{1279, 0}})
        EXPECT_TRUE(near(at(canvas, p.x, p.y), kRed));
    // Half off-screen and turned: the part inside is drawn, nothing wraps to the other side.
    SoftwareCanvas half = canvasWith(kBlack);
    // Centred on the left edge, so about half of it has negative x.
    q = nodeQuad(Affine::translate(0, 360) * Affine::rotateClockwise(20) * Affine::translate(-50, -50), 100, 100, kRed);
    half.drawQuads(nullptr, &q, 1, BlendFunc::ALPHA);
    EXPECT_TRUE(near(at(half, 10, 360), kRed));
    // The right-hand end of the same rows, where pixels with negative x would land if they ran
    // over into the neighbouring row. The point after it is 110 below the centre, beyond the
    // square's half diagonal of about 71.
    EXPECT_TRUE(near(at(half, 1275, 360), kBlack));
    EXPECT_TRUE(near(at(half, 10, 250), kBlack));
}

TEST(SoftwareCanvas, QuadColourTintsAndFades) {
    struct Case {
        const char* name;
        Color4B texel;
        Color4B tint;
        Color4B background;
        Color4B expected;
    };
    // Texel and tint multiply first, channel by channel, and the product is blended over the
    // background. Alpha goes through the same blend: at opacity 128 it becomes 128 x 128/255 + 255
    // x 127/255 = 191, not 255. For half times half, the source alpha is 64, so colour is 255 x
    // 64/255 = 64 and alpha is 16 + 191 = 207.
    const std::vector<Case> cases = {
        {"white tinted black draws black", kWhite, {0, 0, 0, 255}, kBackground, {0, 0, 0, 255}},
        {"white tinted orange", kWhite, {255, 128, 0, 255}, kBackground, {255, 128, 0, 255}},
        {"grey tinted half red", {128, 128, 128, 255}, {128, 0, 0, 255}, kBackground, {64, 0, 0, 255}},
        // Opacity 128 over (0, 0, 200): half of 255 plus half of the background.
        {"half opaque white", kWhite, {255, 255, 255, 128}, {0, 0, 200, 255}, {128, 128, 228, 191}},
        {"half opaque black", kWhite, {0, 0, 0, 128}, {200, 100, 50, 255}, {100, 50, 25, 191}},
        {"opacity 0", kWhite, {255, 255, 255, 0}, kBackground, kBackground},
        {"texel half transparent, tint opaque", {255, 0, 0, 128}, kWhite, {0, 0, 200, 255}, {128, 0, 100, 191}},
        {"half texel times half opacity",
         {255, 255, 255, 128},
         {255, 255, 255, 128},
         {0, 0, 0, 255},
         {64, 64, 64, 207}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One colour throughout, so the result can't depend on which texel is picked or on mixing
        // neighbours.
        Texture tex("solid", Image(16, 16, c.texel));
        // Drawn both one texel a pixel and scaled, turned: the same colour either way.
        const std::vector<Affine> placements = {
            Affine::translate(100, 100),
            Affine::translate(300, 300) * Affine::rotateClockwise(33) * Affine::scale(3, 2)};
        for (const Affine& m : placements) {
            SoftwareCanvas canvas = canvasWith(c.background);
            Quad q = nodeQuad(m, 16, 16, c.tint);
            canvas.drawQuads(&tex, &q, 1, BlendFunc::ALPHA);
            // The middle of the picture, clear of its edges in both placements.
            Vec2 mid = m.apply({8, 8});
            EXPECT_TRUE(near(at(canvas, mid.x, mid.y), c.expected));
        }
    }
}

TEST(SoftwareCanvas, PlainFillUsesTheQuadColour) {
    SoftwareCanvas canvas = canvasWith(kBackground);
    Quad q = rectQuad(Rect(10, 10, 20, 20), {10, 200, 30, 255});
    canvas.drawQuads(nullptr, &q, 1, BlendFunc::ALPHA);
    EXPECT_TRUE(near(at(canvas, 20, 20), {10, 200, 30, 255}));
    // The fill ends at x = 30, so this point shows that the colour stays within the rect.
    EXPECT_TRUE(near(at(canvas, 40, 20), kBackground));
}

TEST(SoftwareCanvas, EveryBlendPairFollowsTheFormula) {
    using F = BlendFactor;
    struct Case {
        const char* name;
        // The pair is source factor, then destination factor.
        BlendFunc blend;
        Color4B src;  // texel, drawn untinted
        Color4B dst;
        Color4B expected;
    };
    // Each channel, alpha included, is source x source factor + destination x destination factor,
    // cut off at 255. Additive at half alpha: 200 x 128/255 + 10 = 110, and alpha 64 + 128 = 192.
    // Screen: 128 + 128 x 127/255 = 192. Invert gives alpha 0 because the destination's alpha is
    // 255, so its complement is 0.
    const std::vector<Case> cases = {
        {"alpha, opaque source", BlendFunc::ALPHA, {10, 20, 30, 255}, {200, 200, 200, 255}, {10, 20, 30, 255}},
        {"alpha, clear source", BlendFunc::ALPHA, {10, 20, 30, 0}, {200, 200, 200, 255}, {200, 200, 200, 255}},
        {"additive", BlendFunc::ADDITIVE, {100, 100, 100, 255}, {100, 50, 0, 255}, {200, 150, 100, 255}},
        {"additive saturates", BlendFunc::ADDITIVE, {100, 100, 100, 255}, {200, 250, 10, 255}, {255, 255, 110, 255}},
        {"additive, half alpha", BlendFunc::ADDITIVE, {200, 200, 200, 128}, {10, 10, 10, 128}, {110, 110, 110, 192}},
        {"multiply (dst colour, zero)",
         {F::DstColor, F::Zero},
         {128, 255, 0, 255},
         {200, 100, 50, 255},
         {100, 100, 0, 255}},
        {"multiply (zero, src colour)",
         {F::Zero, F::SrcColor},
         {128, 255, 0, 255},
         {200, 100, 50, 255},
         {100, 100, 0, 255}},
        {"copy (one, zero) keeps alpha", {F::One, F::Zero}, {255, 0, 0, 0}, {0, 0, 255, 255}, {255, 0, 0, 0}},
        {"invert (one minus dst colour, zero)",
         {F::OneMinusDstColor, F::Zero},
         kWhite,
         {200, 100, 50, 255},
         {55, 155, 205, 0}},
        {"screen (one, one minus src colour)",
         {F::One, F::OneMinusSrcColor},
         {128, 128, 128, 255},
         {128, 0, 255, 255},
         {192, 128, 255, 255}},
        {"premultiplied over (one, one minus src alpha)",
         {F::One, F::OneMinusSrcAlpha},
         {64, 0, 0, 128},
         {0, 200, 0, 255},
         {64, 100, 0, 255}},
        {"dst alpha: clear destination takes nothing",
         {F::DstAlpha, F::OneMinusDstAlpha},
         kRed,
         {0, 0, 255, 0},
         {0, 0, 255, 0}},
        {"one minus dst alpha onto clear", {F::OneMinusDstAlpha, F::DstAlpha}, kRed, {0, 0, 255, 0}, kRed},
        {"one, one", {F::One, F::One}, {100, 0, 0, 100}, {100, 0, 10, 100}, {200, 0, 10, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture tex("px", Image(8, 8, c.src));
        // The formula must not depend on placement, so each pair is drawn both unturned and
        // unscaled, and turned and enlarged fourfold.
        for (bool turned : {false, true}) {
            SoftwareCanvas canvas = canvasWith(c.dst);
            Affine m = turned ? Affine::translate(200, 200) * Affine::rotateClockwise(15) * Affine::scale(4, 4)
                              : Affine::translate(200, 200);
            Quad q = nodeQuad(m, 8, 8);
            canvas.drawQuads(&tex, &q, 1, c.blend);
            Vec2 mid = m.apply({4, 4});
            EXPECT_TRUE(near(at(canvas, mid.x, mid.y), c.expected)) << (turned ? "turned" : "unturned");
        }
    }
}

TEST(SoftwareCanvas, PartOfATextureStartingMidRow) {
    // One texture row: clear [0, 10), opaque red [10, 20), half-transparent blue [20, 30).
    Texture tex("strip", makeImage(30, 4, [](int x, int) {
                    // The clear texels hold green on purpose: if their alpha were ignored, the
                    // background check at the end would see green.
                    if (x < 10) return Color4B{0, 255, 0, 0};
                    if (x < 20) return kRed;
                    return Color4B{0, 0, 255, 128};
                }));
    SoftwareCanvas canvas = canvasWith({0, 0, 0, 255});
    // Texels [15, 27) at x = 100 .. 112, one texel a pixel.
    Quad q;
    // Twelve units wide for twelve texels, so pixel 100 + i shows texel 15 + i and the change from
    // red to blue falls at x = 105.
    q.pos[0] = {100, 100};
    q.pos[1] = {112, 100};
    q.pos[2] = {100, 104};
    q.pos[3] = {112, 104};
    q.uv[0] = {15, 4};
    q.uv[1] = {27, 4};
    q.uv[2] = {15, 0};
    q.uv[3] = {27, 0};
    canvas.drawQuads(&tex, &q, 1, BlendFunc::ALPHA);
    for (int x = 100; x < 105; ++x) EXPECT_TRUE(near(at(canvas, x + 0.5f, 102), kRed)) << x;
    // Half blue over opaque black: 255 x 128/255 = 128, with alpha 64 + 127 = 191.
    for (int x = 105; x < 112; ++x) EXPECT_TRUE(near(at(canvas, x + 0.5f, 102), {0, 0, 128, 191})) << x;
    // One pixel past each end must keep the black: neither of the neighbouring texels, 27 and 14,
    // may leak out.
    EXPECT_TRUE(near(at(canvas, 112.5f, 102), {0, 0, 0, 255}));
    EXPECT_TRUE(near(at(canvas, 99.5f, 102), {0, 0, 0, 255}));
    // The clear texels of the same row leave the background alone.
    q.uv[0].x = q.uv[2].x = 0;
    // Now texels 0 to 12 are shown: x = 105.5 falls in texel 5, which is clear, and 111.5 in texel
    // 11, the second red one.
    q.uv[1].x = q.uv[3].x = 12;
    // Wipes the first drawing, which covered the same pixels and would hide the result.
    canvas.clear(kBackground);
    canvas.drawQuads(&tex, &q, 1, BlendFunc::ALPHA);
    EXPECT_TRUE(near(at(canvas, 105.5f, 102), kBackground));
    EXPECT_TRUE(near(at(canvas, 111.5f, 102), kRed));
}

TEST(SoftwareCanvas, ChangedTexturePixelsShowOnTheNextDraw) {
    Texture tex("label", Image(20, 20, {0, 0, 0, 0}));
    SoftwareCanvas canvas = canvasWith(kBackground);
    Quad q = rectQuad(Rect(50, 50, 20, 20));
    canvas.drawQuads(&tex, &q, 1, BlendFunc::ALPHA);
    // Drawing the clear label first makes the canvas use the old pixels once, so that anything
    // kept from them would spoil the next check.
    EXPECT_TRUE(near(at(canvas, 60, 60), kBackground));
    tex.replaceImage(Image(20, 20, kGreen));
    canvas.drawQuads(&tex, &q, 1, BlendFunc::ALPHA);
    EXPECT_TRUE(near(at(canvas, 60, 60), kGreen));
    tex.replaceImage(Image(40, 10, kRed));  // another size too
    canvas.drawQuads(&tex, &q, 1, BlendFunc::ALPHA);
    // The quad's uv still span 20 x 20 while the new picture has 10 rows. This pixel's centre is
    // 5.5 above the bottom, so v is 14.5, past the last row, and the check expects the picture's
    // red there all the same.
    EXPECT_TRUE(near(at(canvas, 60, 55), kRed));
}

// A picture still being decoded is waited for only by a quad that shows some of it: one wholly
// off the picture, on any side, draws nothing without asking for the pixels (had it asked,
// this test would wait for ever).
TEST(SoftwareCanvas, AQuadOffThePictureDoesNotWaitForItsPixels) {
    std::promise<Image> pixels;
    // The size is given up front, and the future delivers the pixels later.
    Texture tex("later", 20, 20, pixels.get_future());
    SoftwareCanvas canvas = canvasWith(kBackground);
    const Image before = canvas.image();
    // Each quad touches one side of the picture exactly from outside, the closest a quad can come
    // without showing: right, left, top, bottom.
    const Quad off[] = {rectQuad(Rect(1280, 50, 20, 20)), rectQuad(Rect(-20, 50, 20, 20)),
                        rectQuad(Rect(50, 720, 20, 20)), rectQuad(Rect(50, -20, 20, 20))};
    canvas.drawQuads(&tex, off, 4, BlendFunc::ALPHA);
    // The same quads again inside a frame, as drawing in a frame must not wait either. The frame
    // clears to the same background, so the comparison with `before` still holds.
    canvas.beginFrame(kBackground);
    canvas.drawQuads(&tex, off, 4, BlendFunc::ALPHA);
    canvas.endFrame();
    // Has to come before set_value(), since it proves that the calls above went through while the
    // pixels were still outstanding.
    EXPECT_FALSE(tex.decoded());
    EXPECT_EQ(changedPixels(before, canvas.image()), 0);
    // Must precede the next draw: that quad is partly visible, so it does wait for the pixels.
    pixels.set_value(Image(20, 20, kGreen));
    const Quad corner = rectQuad(Rect(1270, 710, 20, 20));  // a quarter of it shows
    canvas.drawQuads(&tex, &corner, 1, BlendFunc::ALPHA);
    EXPECT_TRUE(near(at(canvas, 1275, 715), kGreen));
}

TEST(SoftwareCanvas, VisibleAreaSetsTheMapping) {
    struct Case {
        const char* name;
        int width, height;
        Rect area;
        Vec2 design;  // a point inside the quad
        int px, py;   // the pixel that shows it
    };
    // Design offset from the area's corner, times pixels per unit, with rows counted from the top.
    // Halved: 110 / 2 = 55, row 360 - 1 - 55 = 304. Doubled: (700 - 640) x 2 = 120 across and (400
    // - 360) x 2 = 80 up, row 720 - 80 = 640. The quad reaches 10 units to every side of the
    // point, so rounding to a neighbouring pixel does no harm.
    const std::vector<Case> cases = {
        {"half size picture", 640, 360, Rect(0, 0, 1280, 720), {110, 110}, 55, 304},
        {"top right quarter, doubled", 1280, 720, Rect(640, 360, 640, 360), {700, 400}, 120, 640},
        {"default", 1280, 720, Rect(0, 0, 1280, 720), {110, 110}, 110, 609},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareCanvas canvas(c.width, c.height, c.area);
        EXPECT_EQ(canvas.visibleArea(), c.area);
        canvas.clear(kBackground);
        Quad q = rectQuad(Rect(c.design.x - 10, c.design.y - 10, 20, 20), kRed);
        canvas.drawQuads(nullptr, &q, 1, BlendFunc::ALPHA);
        EXPECT_TRUE(near(canvas.image().pixel(c.px, c.py), kRed));
    }
    SoftwareCanvas canvas;
    // Moves the view without resizing it, so the design point (100, 100) takes the place of (0,
    // 0).
    canvas.setVisibleArea(Rect(100, 100, 1280, 720));
    EXPECT_EQ(canvas.visibleArea(), Rect(100, 100, 1280, 720));
    Quad q = rectQuad(Rect(100, 100, 2, 2), kRed);  // now the bottom-left corner of the picture
    canvas.drawQuads(nullptr, &q, 1, BlendFunc::ALPHA);
    EXPECT_TRUE(near(canvas.image().pixel(0, 719), kRed));
}

TEST(SoftwareCanvas, ClearAndTakeImage) {
    SoftwareCanvas canvas(4, 3, Rect(0, 0, 4, 3));
    // A new canvas is opaque black before anything is cleared or drawn.
    EXPECT_TRUE(near(canvas.image().pixel(2, 1), kBlack));
    canvas.clear({1, 2, 3, 4});
    Image img = canvas.takeImage();
    ASSERT_EQ(img.width, 4);
    ASSERT_EQ(img.height, 3);
    // A tolerance of 0: clearing stores the four values as they are, without blending and without
    // forcing alpha to 255.
    EXPECT_TRUE(near(img.pixel(3, 2), {1, 2, 3, 4}, 0));
    // Taking the picture leaves the canvas its size, so it can go on being used; the frame test
    // below draws on a canvas after taking its picture.
    EXPECT_EQ(canvas.width(), 4);
    EXPECT_EQ(canvas.height(), 3);
}

// A frame that records what the one before it drew is not drawn again, and only such a frame:
// each case changes one thing between two frames (or nothing), and the picture must be the
// one a fresh canvas draws for the second frame whether the canvas drew it or kept it.
TEST(SoftwareCanvas, AFrameLikeTheOneBeforeIsKeptAndAnyChangeIsDrawn) {
    struct Frame {
        // The three lists run in step: entry i of each describes one draw call. The texture
        // pointers do not own anything.
        std::vector<const Texture*> textures;  // null: a plain fill
        std::vector<Quad> quads;
        std::vector<BlendFunc> blends;
        Color4B clear = kBackground;
        Rect area{0, 0, 160, 90};
    };
    struct World {
        Texture quarters = quartersTexture();
        Texture twin = quartersTexture();  // the same pixels, another texture
        Frame frame;
        World() {
            // The frame points at textures inside this very World, so a copied World would still
            // refer to the first one's textures. Each case below builds its own in place.
            frame.textures = {&quarters, nullptr, &quarters};
            frame.quads = {rectQuad(Rect(10, 10, 64, 64)), rectQuad(Rect(40, 20, 30, 30), {0, 0, 255, 128}),
                           rectQuad(Rect(90, 5, 64, 64), {255, 255, 255, 200})};
            frame.blends = {BlendFunc::ALPHA, BlendFunc::ALPHA, BlendFunc::ADDITIVE};
        }
    };
    // Sets the area before the frame begins and makes one call a quad, so two draws of an
    // unaltered Frame give the canvas the same sequence of calls.
    auto draw = [](SoftwareCanvas& canvas, const Frame& f) {
        canvas.setVisibleArea(f.area);
        canvas.beginFrame(f.clear);
        for (size_t i = 0; i < f.quads.size(); ++i) canvas.drawQuads(f.textures[i], &f.quads[i], 1, f.blends[i]);
        canvas.endFrame();
    };
    struct Case {
        const char* name;
        // Whether the second frame has to be drawn anew.
        bool changes;
        // Runs between the two frames and alters either what the next frame records or the canvas
        // itself.
        std::function<void(World&, SoftwareCanvas&)> between;
    };
    // The earlier cases alter the recorded frame, even by an amount too small to move a pixel edge
    // much, or swap in a texture with equal pixels: these count as changes too. The last five
    // before the end of the list work on the area or the canvas. Where the canvas was touched, the
    // calls repeat exactly but the picture is no longer the one they left.
    const std::vector<Case> cases = {
        {"nothing", false, [](World&, SoftwareCanvas&) {}},
        {"a corner moved a little", true, [](World& w, SoftwareCanvas&) { w.frame.quads[2].pos[3].x += 0.001f; }},
        {"other texels", true, [](World& w, SoftwareCanvas&) { w.frame.quads[0].uv[0].y -= 8; }},
        {"a tint", true, [](World& w, SoftwareCanvas&) { w.frame.quads[1].color.a = 129; }},
        {"a blend", true, [](World& w, SoftwareCanvas&) { w.frame.blends[2] = BlendFunc::ALPHA; }},
        {"the order", true,
         [](World& w, SoftwareCanvas&) {
             // The blends of these two entries are both ALPHA, so they need no swap. The quads
             // overlap, so the order shows in the picture.
             std::swap(w.frame.quads[0], w.frame.quads[1]);
             std::swap(w.frame.textures[0], w.frame.textures[1]);
         }},
        {"a quad less", true, [](World& w, SoftwareCanvas&) { w.frame.quads.pop_back(); }},
        {"the texture's pixels", true,
         [](World& w, SoftwareCanvas&) { w.quarters.replaceImage(Image(64, 64, kGreen)); }},
        {"another texture of the same pixels", true, [](World& w, SoftwareCanvas&) { w.frame.textures[0] = &w.twin; }},
        {"the clear colour", true, [](World& w, SoftwareCanvas&) { w.frame.clear = kRed; }},
        {"the area", true, [](World& w, SoftwareCanvas&) { w.frame.area.origin.x = 5; }},
        {"a quad drawn outside a frame", true,
         [](World&, SoftwareCanvas& c) {
             // Paints over the kept picture without a frame. If the next frame were then skipped,
             // this red square would stay.
             const Quad q = rectQuad(Rect(0, 0, 20, 20), kRed);
             c.drawQuads(nullptr, &q, 1, BlendFunc::ALPHA);
         }},
        {"a clear outside a frame", true, [](World&, SoftwareCanvas& c) { c.clear(kWhite); }},
        {"alpha forced", true, [](World&, SoftwareCanvas& c) { c.forceOpaque(); }},
        {"the picture taken", true, [](World&, SoftwareCanvas& c) { (void)c.takeImage(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // Declared after the World, so the canvas is destroyed before the textures it drew.
        SoftwareCanvas canvas(160, 90, w.frame.area);
        draw(canvas, w.frame);
        EXPECT_TRUE(canvas.lastFrameChanged()) << "the first frame";
        c.between(w, canvas);
        draw(canvas, w.frame);
        EXPECT_EQ(canvas.lastFrameChanged(), c.changes);
        // It has no earlier frame to keep, so it must draw, and its picture is the reference. This
        // catches a frame wrongly kept as well as one drawn wrongly over the old picture.
        SoftwareCanvas fresh(160, 90, w.frame.area);
        draw(fresh, w.frame);
        EXPECT_EQ(changedPixels(fresh.image(), canvas.image()), 0);
        // After a change, the comparison has to move on to the newest frame. If it stayed with the
        // first one, this repeat would be reported as changed.
        draw(canvas, w.frame);
        EXPECT_FALSE(canvas.lastFrameChanged()) << "the same frame once more";
    }
}

class ScreenshotTest : public enginetest::EngineTest {};

TEST_F(ScreenshotTest, ShowsTheRunningSceneOpaque) {
    engine::Sprite* red = engine::Sprite::create(picture("shot-red.png", 40, 20, {255, 0, 0, 128}));
    red->setPosition(200, 100);  // centre; covers [180, 220] x [90, 110]
    scene->addChild(red);
    engine::Sprite* turned = engine::Sprite::create(picture("shot-green.png", 60, 10, kGreen));
    turned->setPosition(600, 400);
    turned->setRotation(90);  // now 10 wide and 60 tall
    scene->addChild(turned);
    // One frame runs before the screenshot is taken.
    frames(1);

    Image shot = engine::renderScreenshot(*engine::Director::getInstance());
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    // The red has alpha 128, so over black it gives 255 x 128/255 = 128. Plain alpha blending
    // would leave 191 in the alpha channel; the screenshot must show 255.
    EXPECT_TRUE(near(shot.pixel(200, 719 - 100), {128, 0, 0, 255}));  // half red over black, shown opaque
    // 25 above the sprite's centre, inside only if it is turned: unturned it reaches just 5 up.
    // The next check, 20 to the right, would be green without the turn.
    EXPECT_TRUE(near(shot.pixel(600, 719 - 425), kGreen));
    EXPECT_TRUE(near(shot.pixel(620, 719 - 400), kBlack));
    EXPECT_TRUE(near(shot.pixel(10, 10), kBlack));

    Image small = engine::renderScreenshot(*engine::Director::getInstance(), 640, 360);
    ASSERT_EQ(small.width, 640);
    // At half size, design (200, 100) falls on (100, 50) counted from the bottom, the same sprite
    // centre as above.
    EXPECT_TRUE(near(small.pixel(100, 359 - 50), {128, 0, 0, 255}));
}

TEST_F(ScreenshotTest, FadeVeilDarkensTheScene) {
    engine::Sprite* white = engine::Sprite::create(picture("shot-white.png", 100, 100));
    white->setPosition(640, 360);
    scene->addChild(white);
    engine::Director::getInstance()->replaceScene(engine::Scene::create(), 1.0);
    frames(15);  // a quarter of the way: the old scene under a veil of about half
    float veil = engine::Director::getInstance()->fadeAmount();
    // Keeps the check meaningful: with the veil near 0 or 1, the scene would be plain white or
    // black and a missing or misapplied veil could go unnoticed.
    ASSERT_GT(veil, 0.2f);
    ASSERT_LT(veil, 0.8f);
    Image shot = engine::renderScreenshot(*engine::Director::getInstance());
    // The veil is black, so white dims to 255 x (1 - veil): a veil of 0.5 gives 128. The value
    // comes from the director rather than from the frame count, so the test doesn't depend on the
    // exact step of the fade.
    const int expected = static_cast<int>(std::lround(255 * (1 - veil)));
    EXPECT_NEAR(shot.pixel(640, 360).r, expected, 3);
}

// A screen wider or taller than the design area shows margins: the veil darkens them too.
TEST_F(ScreenshotTest, FadeVeilCoversTheMarginsOfAWiderOrTallerScreen) {
    engine::Sprite* white = engine::Sprite::create(picture("shot-white.png", 100, 100));
    white->setPosition(640, 360);
    // 100 x 20 = 2000 units about the centre cover x from -360 to 1640 and y from -640 to 1360, so
    // white lies behind each pixel of both screens.
    white->setScale(20);  // far past every margin
    scene->addChild(white);
    engine::Director::getInstance()->replaceScene(engine::Scene::create(), 1.0);
    frames(15);
    const int expected = static_cast<int>(std::lround(255 * (1 - engine::Director::getInstance()->fadeAmount())));
    struct Case {
        int width, height;
        engine::Rect area;
    };
    // Both areas keep one pixel a unit and centre the design area: 160 extra units left and right,
    // or 120 above and below.
    for (const Case& c : {Case{1600, 720, {-160, 0, 1600, 720}}, Case{1280, 960, {0, -120, 1280, 960}}}) {
        SCOPED_TRACE(c.width);
        // shoot() hands the picture back by reference, so the camera stays a named object for as
        // long as `shot` is read.
        engine::ScreenshotCamera camera;
        const Image& shot = camera.shoot(*engine::Director::getInstance(), c.width, c.height, c.area);
        // Two pixels in from two opposite corners, which lie in the margins, and the middle, which
        // lies in the design area. The same grey is expected in all three places.
        for (auto [x, y] :
             {std::pair{2, 2}, std::pair{c.width - 3, c.height - 3}, std::pair{c.width / 2, c.height / 2}})
            EXPECT_NEAR(shot.pixel(x, y).r, expected, 3) << x << ", " << y;
    }
}

#ifdef KAVAROO_HAS_SDL_BACKEND

// SDL's own software renderer drawing into a surface, through SdlCanvas.
class SdlSoftwareTarget {
public:
    SdlSoftwareTarget(int w, int h) {
        // RGBA32 puts the bytes in the order R, G, B, A in memory on any byte order, four to a
        // pixel.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        // Skipped when the surface failed, so a null renderer stands for either failure and ok()
        // has to test only that.
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    }
    ~SdlSoftwareTarget() {
        // The renderer draws into the surface, so it goes first.
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    // The class owns two raw SDL handles; a copy would free them twice.
    SdlSoftwareTarget(const SdlSoftwareTarget&) = delete;
    SdlSoftwareTarget& operator=(const SdlSoftwareTarget&) = delete;
    bool ok() const { return renderer_ != nullptr; }
    SDL_Renderer* renderer() const { return renderer_; }
    Color4B pixel(int x, int y) const {
        Color4B c;
        // Rows are stepped by the pitch, in bytes, since SDL may pad them beyond w x 4. Row 0 is
        // the top. Valid only when ok() holds and for x and y inside the surface.
        const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
        SDL_GetRGBA(*reinterpret_cast<const uint32_t*>(p), surface_->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

TEST(SdlCanvas, SoftwareRendererAgreesWithSoftwareCanvas) {
    SdlSoftwareTarget target(1280, 720);
    ASSERT_TRUE(target.ok()) << SDL_GetError();
    // Made after the target and so destroyed before it, while the renderer still exists.
    engine::SdlCanvas sdl(target.renderer());
    sdl.setMapping(1, {0, 720});  // design (0, 0) at the window's bottom-left corner
    SoftwareCanvas soft = canvasWith(kBackground);

    Texture tex = quartersTexture();
    Texture glow("glow", Image(16, 16, {200, 100, 50, 128}));
    const Affine centre = Affine::translate(-32, -32);
    // The second quad is turned, the third mirrored and stretched, the fourth turned and tinted.
    // Their placements are repeated in the list of probe points below, so a change here has to be
    // made there too.
    std::vector<Quad> sprites = {
        nodeQuad(Affine::translate(100, 100), 64, 64),
        nodeQuad(Affine::translate(400, 300) * Affine::rotateClockwise(90) * centre, 64, 64),
        nodeQuad(Affine::translate(700, 300) * Affine::scale(-2, 1.5f) * centre, 64, 64),
        nodeQuad(Affine::translate(1000, 500) * Affine::rotateClockwise(30) * centre, 64, 64, {255, 0, 0, 255}),
    };
    Quad fill = rectQuad(Rect(50, 500, 100, 100), {0, 0, 0, 128});
    Quad additive = rectQuad(Rect(1100, 100, 64, 64));
    // Starts at x = -20, so the left edge of the window cuts it and 44 of its 64 columns show.
    Quad offscreen = nodeQuad(Affine::translate(-20, 650), 64, 64);

    // Only the SDL side needs a frame here; the software canvas was cleared to the same background
    // when it was made.
    sdl.beginFrame(kBackground);
    // Both canvases get the same calls in the same order.
    for (engine::Canvas* c : {static_cast<engine::Canvas*>(&sdl), static_cast<engine::Canvas*>(&soft)}) {
        c->drawQuads(&tex, sprites.data(), sprites.size(), BlendFunc::ALPHA);
        c->drawQuads(nullptr, &fill, 1, BlendFunc::ALPHA);
        Quad g = additive;
        // rectQuad() gave uv up to 64 and the glow is 16 texels wide, so a quarter of that shows
        // it exactly once.
        for (Vec2& uv : g.uv) uv = uv * 0.25f;
        c->drawQuads(&glow, &g, 1, BlendFunc::ADDITIVE);
        c->drawQuads(&tex, &offscreen, 1, BlendFunc::ALPHA);
    }
    sdl.endFrame();

    std::vector<Vec2> points = {{10, 10}, {640, 700}};  // background
    for (const Affine& m :
         {Affine::translate(100, 100), Affine::translate(400, 300) * Affine::rotateClockwise(90) * centre,
          Affine::translate(700, 300) * Affine::scale(-2, 1.5f) * centre,
          Affine::translate(1000, 500) * Affine::rotateClockwise(30) * centre, Affine::translate(-20, 650)}) {
        // Only the positions are used. The expected colour is read from the other canvas, which is
        // why the tinted sprite can share these probes.
        for (const Probe& p : kQuarterProbes) points.push_back(m.apply(p.local));
    }
    points.push_back({100, 550});   // the half-black fill
    points.push_back({1130, 130});  // the additive glow
    for (Vec2 p : points) {
        // Some probes of the cut-off quad fall outside the window, such as local (16, 48), which
        // lands at x = -4. Skipping them also means the casts below, which cut towards zero, act
        // as a floor.
        if (p.x < 0 || p.y < 0 || p.x >= 1280 || p.y >= 720) continue;
        int px = static_cast<int>(p.x), py = 719 - static_cast<int>(p.y);
        Color4B want = soft.image().pixel(px, py);
        Color4B got = target.pixel(px, py);
        want.a = got.a = 255;  // the window shows no alpha
        EXPECT_TRUE(near(got, want, 3)) << "at design " << p.x << "," << p.y;
    }
    // Four groups go in, and each uses another texture than the one before, so they can't all be
    // merged into one submit.
    EXPECT_GE(sdl.submitsLastFrame(), 3);  // textures and blend changed between batches
}

TEST(SdlCanvas, MappingFollowsTheViewScale) {
    // A 640 x 360 window showing the 1280 x 720 design area at half scale.
    SdlSoftwareTarget target(640, 360);
    ASSERT_TRUE(target.ok()) << SDL_GetError();
    engine::SdlCanvas sdl(target.renderer());
    // The second argument is the window position of design (0, 0), with window y running down: x =
    // 0 and y = 360, the bottom of the window.
    sdl.setMapping(0.5f, {0, 360});
    EXPECT_EQ(sdl.visibleArea(), Rect(0, 0, 1280, 720));
    sdl.beginFrame(kBlack);
    Quad q = rectQuad(Rect(200, 100, 100, 60), kGreen);
    sdl.drawQuads(nullptr, &q, 1, BlendFunc::ALPHA);
    sdl.endFrame();
    // (250, 130) at half scale is 125 across and 65 up, inside the quad's 100 to 150 by 50 to 80
    // pixels. The next point, at 95, is 5 pixels left of it.
    EXPECT_TRUE(near(target.pixel(125, 360 - 65), kGreen));  // design (250, 130)
    EXPECT_TRUE(near(target.pixel(95, 360 - 65), kBlack));   // design (190, 130)
    // Cover and crop: a 1.5 scale whose overflow is cut off shows only part of the design area.
    sdl.setMapping(1.5f, {-320, 900});
    // The window's edges taken back to design units. Left: (0 + 320) / 1.5 = 213.33. Width: 640 /
    // 1.5 = 426.67. Bottom: (900 - 360) / 1.5 = 360. Height: 360 / 1.5 = 240.
    Rect visible = sdl.visibleArea();
    EXPECT_NEAR(visible.origin.x, 213.33f, 0.01f);
    EXPECT_NEAR(visible.size.width, 426.67f, 0.01f);
    EXPECT_NEAR(visible.origin.y, 360, 0.01f);
    EXPECT_NEAR(visible.size.height, 240, 0.01f);
}

TEST(SdlCanvas, ReuploadsAChangedTexture) {
    SdlSoftwareTarget target(64, 64);
    ASSERT_TRUE(target.ok()) << SDL_GetError();
    engine::SdlCanvas sdl(target.renderer());
    sdl.setMapping(1, {0, 64});
    Texture tex("label", Image(8, 8, kRed));
    Quad q = rectQuad(Rect(0, 0, 8, 8));
    sdl.beginFrame(kBlack);
    sdl.drawQuads(&tex, &q, 1, BlendFunc::ALPHA);
    sdl.endFrame();
    // Row 60 of 64 is about 3.5 units above the bottom, near the middle of the 8 x 8 quad. Reading
    // it after a finished frame also makes sure the red pixels were really uploaded before they
    // are replaced.
    EXPECT_TRUE(near(target.pixel(4, 60), kRed));
    tex.replaceImage(Image(8, 8, kBlue));
    sdl.beginFrame(kBlack);
    sdl.drawQuads(&tex, &q, 1, BlendFunc::ALPHA);
    sdl.endFrame();
    EXPECT_TRUE(near(target.pixel(4, 60), kBlue));
    // The new pixels take the place of the old upload under the same texture instead of adding a
    // second entry, so a label that changes often doesn't pile up copies.
    EXPECT_EQ(sdl.cachedTextures(), 1u);
}

#endif  // KAVAROO_HAS_SDL_BACKEND

}  // namespace
