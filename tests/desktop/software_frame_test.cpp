// A frame of the software renderer (record, then draw skipping what later opaque texels
// hide) shows what drawing each quad at once shows, at the points where hiding matters.

#include <gtest/gtest.h>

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
