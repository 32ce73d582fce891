// A frame of the software renderer (record, then draw skipping what later opaque texels
// hide, a band of rows at a time) shows what drawing each quad at once shows, at the points
// where hiding matters and over a whole picture of several bands.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/software_canvas.h"

namespace {

using engine::Color4B;

engine::Quad quadAt(float x, float y, float w, float h, Color4B tint = {255, 255, 255, 255}) {
    engine::Quad q;
    q.pos[0] = {x, y};
    q.pos[1] = {x + w, y};
    q.pos[2] = {x, y + h};
    q.pos[3] = {x + w, y + h};
    q.uv[0] = {0, h};
    q.uv[1] = {w, h};
    q.uv[2] = {0, 0};
    q.uv[3] = {w, 0};
    q.color = tint;
    return q;
}

// Red ground; an opaque green cover with a half-clear hole and a clear stripe; a blue
// half-transparent square over part of the cover; a plain opaque white fill on top of all.
void drawScene(engine::SoftwareCanvas& c, const engine::Texture& cover, const engine::Texture& red,
               const engine::Texture& blue) {
    engine::Quad ground = quadAt(0, 0, 64, 64);
    c.drawQuads(&red, &ground, 1, engine::BlendFunc::ALPHA);
    engine::Quad q = quadAt(0, 0, 64, 64);
    c.drawQuads(&cover, &q, 1, engine::BlendFunc::ALPHA);
    engine::Quad b = quadAt(40, 40, 16, 16);
    c.drawQuads(&blue, &b, 1, engine::BlendFunc::ALPHA);
    engine::Quad turned;  // a turned quad of the cover, partly over the white fill's place
    turned.pos[0] = {50, 0};
    turned.pos[1] = {64, 14};
    turned.pos[2] = {36, 14};
    turned.pos[3] = {50, 28};
    turned.uv[0] = {0, 10};
    turned.uv[1] = {10, 10};
    turned.uv[2] = {0, 0};
    turned.uv[3] = {10, 0};
    turned.color = {255, 255, 255, 255};
    c.drawQuads(&cover, &turned, 1, engine::BlendFunc::ADDITIVE);
    engine::Quad white = quadAt(0, 0, 8, 64, {255, 255, 255, 255});
    c.drawQuads(nullptr, &white, 1, engine::BlendFunc::ALPHA);
}

TEST(SoftwareFrame, ShowsWhatDrawingAtOnceShows) {
    engine::Image coverPixels(64, 64, Color4B{0, 180, 0, 255});
    for (int y = 20; y < 30; ++y)
        for (int x = 20; x < 30; ++x) coverPixels.setPixel(x, y, {0, 180, 0, 128});  // a see-through hole
    for (int y = 0; y < 64; ++y) coverPixels.setPixel(33, y, {0, 0, 0, 0});          // a clear stripe
    const engine::Texture cover("cover", coverPixels);
    const engine::Texture red("red", engine::Image(64, 64, Color4B{200, 0, 0, 255}));
    const engine::Texture blue("blue", engine::Image(16, 16, Color4B{0, 0, 255, 128}));

    const engine::Rect area(0, 0, 64, 64);
    engine::SoftwareCanvas atOnce(64, 64, area), framed(64, 64, area);
    atOnce.clear({9, 9, 9, 255});
    drawScene(atOnce, cover, red, blue);
    framed.beginFrame({9, 9, 9, 255});
    drawScene(framed, cover, red, blue);
    framed.endFrame();

    struct Point {
        const char* what;
        int x, y;  // picture pixels, row 0 at the top
    };
    const Point points[] = {
        {"cover over the ground", 15, 10},   {"hole: cover blended over red", 25, 25},
        {"clear stripe: the ground", 33, 5}, {"blue over the cover", 48, 15},
        {"turned additive quad", 50, 50},    {"white fill on top", 4, 30},
        {"edge of the white fill", 8, 30},
    };
    for (const Point& p : points) {
        const Color4B a = atOnce.image().pixel(p.x, p.y), f = framed.image().pixel(p.x, p.y);
        EXPECT_EQ(a, f) << p.what;
    }
    // And the points show what they should, so that agreement is not two equal faults.
    EXPECT_EQ(framed.image().pixel(15, 10), (Color4B{0, 180, 0, 255}));
    EXPECT_EQ(framed.image().pixel(33, 5), (Color4B{200, 0, 0, 255}));
    EXPECT_EQ(framed.image().pixel(4, 30), (Color4B{255, 255, 255, 255}));
    const Color4B hole = framed.image().pixel(25, 25);
    EXPECT_NEAR(hole.r, 100, 2);
    EXPECT_NEAR(hole.g, 90, 2);
}

// Texels of every kind in stretches of 1 to 40: clear, opaque, see-through, and noise.
engine::Image mixedTexels(int w, int h, uint32_t seed) {
    engine::Image img(w, h);
    uint32_t state = seed;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w;) {
            const int run = 1 + static_cast<int>(next() % 40);
            const uint32_t kind = next() % 4;
            for (int i = 0; i < run && x < w; ++i, ++x) {
                const uint32_t r = next();
                const uint8_t a = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? 128 : static_cast<uint8_t>(r);
                img.setPixel(
                    x, y,
                    {static_cast<uint8_t>(r >> 8), static_cast<uint8_t>(r >> 16), static_cast<uint8_t>(x + y), a});
            }
        }
    }
    return img;
}

engine::Quad cornersQuad(engine::Vec2 p0, engine::Vec2 p1, engine::Vec2 p2, engine::Vec2 p3, float tw, float th,
                         Color4B tint = {255, 255, 255, 255}) {
    engine::Quad q;
    q.pos[0] = p0;
    q.pos[1] = p1;
    q.pos[2] = p2;
    q.pos[3] = p3;
    q.uv[0] = {0, th};
    q.uv[1] = {tw, th};
    q.uv[2] = {0, 0};
    q.uv[3] = {tw, 0};
    q.color = tint;
    return q;
}

// A picture several bands of rows tall, drawn in one frame: quads crossing the bands' edges,
// over one another, a turned one, a scaled and tinted one, a bow-tie whose two halves overlap
// (the first half must stay under the second) and a plain fill. Every pixel is what drawing at
// once gives, drawn into the picture or handed on a band of rows at a time.
TEST(SoftwareFrame, DrawnABandOfRowsAtATimeEveryPixelIsWhatDrawingAtOnceGives) {
    constexpr int W = 1024, H = 100;
    const engine::Texture wide("wide", mixedTexels(W, H, 1));
    const engine::Texture sprite("sprite", mixedTexels(60, 60, 2));
    auto draw = [&](engine::SoftwareCanvas& c) {
        engine::Quad ground = quadAt(0, 0, W, H);
        c.drawQuads(&wide, &ground, 1, engine::BlendFunc::ALPHA);
        engine::Quad scaled = cornersQuad({10.5f, 3}, {700, 3}, {10.5f, 97}, {700, 97}, 400, 60, {200, 255, 120, 255});
        c.drawQuads(&wide, &scaled, 1, engine::BlendFunc::ALPHA);
        engine::Quad bowTie = cornersQuad({100, 0}, {300, 100}, {100, 100}, {300, 0}, 60, 60);
        c.drawQuads(&sprite, &bowTie, 1, engine::BlendFunc::ALPHA);
        engine::Quad turned = cornersQuad({500, 10}, {560, 40}, {470, 70}, {530, 100}, 60, 60);
        c.drawQuads(&sprite, &turned, 1, engine::BlendFunc::ADDITIVE);
        engine::Quad fill = quadAt(800, 10, 100, 40, {30, 60, 90, 255});  // starts a band below `over`
        c.drawQuads(nullptr, &fill, 1, engine::BlendFunc::ALPHA);
        engine::Quad over = quadAt(760, 0, 60, 60);
        c.drawQuads(&sprite, &over, 1, engine::BlendFunc::ALPHA);
    };
    const engine::Rect area(0, 0, W, H);
    engine::SoftwareCanvas atOnce(W, H, area), framed(W, H, area), banded(W, H, area);
    atOnce.clear({9, 9, 9, 255});
    draw(atOnce);
    auto expectAtOnce = [&](const uint8_t* pixels, const char* what) {
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const uint8_t* got = pixels + (static_cast<size_t>(y) * W + x) * 4;
                ASSERT_EQ((Color4B{got[0], got[1], got[2], got[3]}), atOnce.image().pixel(x, y))
                    << what << ", pixel " << x << "," << y;
            }
        }
    };
    framed.beginFrame({9, 9, 9, 255});
    draw(framed);
    framed.endFrame();
    expectAtOnce(framed.image().rgba.data(), "into the picture");

    // Handed on a band of rows at a time: the bands make up the picture, top to bottom.
    std::vector<std::pair<int, int>> bands;
    std::vector<uint8_t> handedOn(atOnce.image().rgba.size());
    auto keep = [&](const uint8_t* pixels, size_t stride, int first, int end) {
        ASSERT_EQ(stride, size_t{W} * 4);
        bands.emplace_back(first, end);
        std::memcpy(handedOn.data() + first * stride, pixels, (end - first) * stride);
    };
    auto frameInBands = [&] {
        bands.clear();
        banded.beginFrame({9, 9, 9, 255});
        draw(banded);
        banded.endFrame(keep);
    };
    frameInBands();
    ASSERT_GT(bands.size(), 1u) << "the picture should be taller than a band";
    EXPECT_EQ(bands.front().first, 0);
    EXPECT_EQ(bands.back().second, H);
    for (size_t i = 1; i < bands.size(); ++i) EXPECT_EQ(bands[i].first, bands[i - 1].second) << "band " << i;
    expectAtOnce(handedOn.data(), "handed on in bands");

    // The same frame again changes nothing and hands nothing on, unless the last one is
    // forgotten; drawn into the picture after bands, it is drawn.
    frameInBands();
    EXPECT_FALSE(banded.lastFrameChanged());
    EXPECT_TRUE(bands.empty());
    std::fill(handedOn.begin(), handedOn.end(), 0);
    banded.forgetLastFrame();
    frameInBands();
    EXPECT_TRUE(banded.lastFrameChanged());
    expectAtOnce(handedOn.data(), "handed on again");
    banded.beginFrame({9, 9, 9, 255});
    draw(banded);
    banded.endFrame();
    EXPECT_TRUE(banded.lastFrameChanged());
    expectAtOnce(banded.image().rgba.data(), "into the picture after bands");
}

TEST(SoftwareFrame, ClearColourShowsOnlyWhereNothingCovers) {
    const engine::Texture half("half", engine::Image(4, 4, Color4B{255, 255, 255, 255}));
    engine::SoftwareCanvas c(8, 8, engine::Rect(0, 0, 8, 8));
    c.beginFrame({1, 2, 3, 4});
    engine::Quad q = quadAt(0, 0, 4, 4);
    c.drawQuads(&half, &q, 1, engine::BlendFunc::ALPHA);
    c.endFrame();
    EXPECT_EQ(c.image().pixel(1, 6), (Color4B{255, 255, 255, 255}));
    EXPECT_EQ(c.image().pixel(6, 1), (Color4B{1, 2, 3, 4}));
    EXPECT_FALSE(c.inFrame());
}

}  // namespace
