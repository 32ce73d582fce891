// The software renderer drawing a runner frame at 1280 x 720: seven full-width parallax layers
// with transparent skies, a 20 x 12 layer of 64 x 64 tiles, 40 sprites of about 100 x 100 (some
// turned or flipped), two labels of 150 x 40 and 200 additive particles of 16 x 16. Textures are
// generated at the real sizes. Time is per frame; the parts are also measured on their own.
//
//   cmake -B build -DKAVAROO_BUILD_BENCH=ON && cmake --build build --target render_bench
//   build/bench/render/render_bench --benchmark_filter=Frame

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/software_canvas.h"

using namespace engine;

namespace {

uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

uint8_t byte(double v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Layer 0 is an opaque sky; the others are opaque below a wavy skyline that sits lower for
// nearer layers, clear above it, with a soft three-pixel edge and a few see-through holes.
Image backgroundLayer(int layer) {
    Image img(1280, 720);
    const double horizon = 720 * (0.25 + 0.08 * layer);
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            Color4B c{byte(40 + layer * 25 + y / 8.0), byte(90 + layer * 10), byte(200 - layer * 20), 255};
            if (layer > 0) {
                double sky =
                    horizon + 40 * std::sin(x * (0.004 + 0.001 * layer) + layer) + 12 * std::sin(x * 0.03 + 2 * layer);
                double depth = y - sky;  // rows from the top, so > 0 is below the skyline
                if (depth < 0) {
                    c.a = 0;
                } else if (depth < 3) {
                    c.a = byte(depth / 3 * 255);
                } else if (hash(static_cast<uint32_t>(x / 16 + y / 16 * 97 + layer * 7919)) % 23 == 0) {
                    c.a = 160;  // a see-through patch
                }
            }
            img.setPixel(x, y, c);
        }
    }
    return img;
}

// 8 x 8 tiles of 64 x 64; every fourth tile has a clear top (grass tufts, ledges).
Image tileset() {
    Image img(512, 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            int tile = x / 64 + y / 64 * 8;
            uint8_t a = 255;
            if (tile % 4 == 0 && y % 64 < 20) a = (y % 64 < 16) ? 0 : 128;
            img.setPixel(x, y, {byte(tile * 4), byte(120 + (x % 64)), byte(60 + (y % 64)), a});
        }
    }
    return img;
}

// A round character of `size` pixels: clear corners, a one-pixel soft rim.
Image roundSprite(int size, int seed) {
    Image img(size, size);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
            double a = std::clamp((r - d) * 255, 0.0, 255.0);
            img.setPixel(x, y, {byte(seed * 40 + x), byte(200 - y), byte(seed * 13), byte(a)});
        }
    }
    return img;
}

// Text-like: strokes of opaque and anti-aliased pixels on a clear ground.
Image labelImage() {
    Image img(150, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 150; ++x) {
            uint32_t h = hash(static_cast<uint32_t>(x / 3 + y / 4 * 61));
            uint8_t a = (y < 6 || y > 34) ? 0 : h % 3 == 0 ? 255 : h % 3 == 1 ? 0 : byte(h % 255);
            img.setPixel(x, y, {255, 255, 255, a});
        }
    return img;
}

Image particleImage() {
    Image img(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            double d = std::hypot(x - 7.5, y - 7.5) / 8;
            img.setPixel(x, y, {255, 255, 255, byte((1 - d) * 255)});
        }
    return img;
}

// A w x h picture (its uv rect `uv`) placed by `m` (node space to world).
Quad quad(const Affine& m, float w, float h, Rect uv, Color4B color = {255, 255, 255, 255}) {
    return rectQuad(m, Rect(0, 0, w, h), uv, color);
}

struct RunnerFrame {
    std::vector<std::unique_ptr<Texture>> layers;
    std::unique_ptr<Texture> tiles, label, particle;
    std::vector<std::unique_ptr<Texture>> sprites;

    RunnerFrame() {
        for (int i = 0; i < 7; ++i) layers.push_back(std::make_unique<Texture>("layer", backgroundLayer(i)));
        tiles = std::make_unique<Texture>("tiles", tileset());
        label = std::make_unique<Texture>("label", labelImage());
        particle = std::make_unique<Texture>("particle", particleImage());
        for (int i = 0; i < 8; ++i) sprites.push_back(std::make_unique<Texture>("sprite", roundSprite(96 + i, i)));
    }

    // Frame number `f` scrolls everything, so positions are fractional as in play.
    void drawBackgrounds(Canvas& c, int f) const {
        for (int i = 0; i < 7; ++i) {
            float offset = std::fmod(f * (0.3f + 0.7f * i), 1280.0f);
            Quad q[2] = {quad(Affine::translate(-offset, 0), 1280, 720, Rect(0, 0, 1280, 720)),
                         quad(Affine::translate(1280 - offset, 0), 1280, 720, Rect(0, 0, 1280, 720))};
            c.drawQuads(layers[i].get(), q, 2, BlendFunc::ALPHA);
        }
    }
    void drawTiles(Canvas& c, int f) const {
        std::vector<Quad> q;
        q.reserve(240);
        float scroll = std::fmod(f * 6.5f, 64.0f);
        for (int row = 0; row < 12; ++row)
            for (int col = 0; col < 20; ++col) {
                int tile = static_cast<int>(hash(static_cast<uint32_t>(row * 20 + col)) % 64);
                q.push_back(quad(Affine::translate(col * 64 - scroll, row * 64.0f - 48), 64, 64,
                                 Rect(tile % 8 * 64.0f, tile / 8 * 64.0f, 64, 64)));
            }
        c.drawQuads(tiles.get(), q.data(), q.size(), BlendFunc::ALPHA);
    }
    void drawSprites(Canvas& c, int f) const {
        for (int i = 0; i < 40; ++i) {
            const Texture* t = sprites[i % sprites.size()].get();
            float w = static_cast<float>(t->width());
            float x = static_cast<float>(hash(i * 3 + 1) % 1280) - f * 0.5f;
            float y = static_cast<float>(hash(i * 3 + 2) % 600) + 60;
            Affine m = Affine::translate(std::fmod(x + 1400, 1400) - 60, y);
            if (i % 5 == 0) m = m * Affine::rotateClockwise(static_cast<float>(f * 3 + i * 17));
            if (i % 7 == 0) m = m * Affine::scale(-1, 1);
            m = m * Affine::translate(-w / 2, -w / 2);
            Quad q =
                quad(m, w, w, Rect(0, 0, w, w), i % 6 == 0 ? Color4B{255, 180, 180, 255} : Color4B{255, 255, 255, 255});
            c.drawQuads(t, &q, 1, BlendFunc::ALPHA);
        }
    }
    void drawLabels(Canvas& c) const {
        Quad q[2] = {quad(Affine::translate(40, 650), 150, 40, Rect(0, 0, 150, 40), {255, 230, 0, 255}),
                     quad(Affine::translate(1090, 650), 150, 40, Rect(0, 0, 150, 40))};
        c.drawQuads(label.get(), q, 2, BlendFunc::ALPHA);
    }
    void drawParticles(Canvas& c, int f) const {
        std::vector<Quad> q;
        q.reserve(200);
        for (int i = 0; i < 200; ++i) {
            float x = 300 + static_cast<float>(hash(i * 5 + 1) % 400) + f % 50;
            float y = 200 + static_cast<float>(hash(i * 5 + 2) % 300);
            Affine m = Affine::translate(x, y) * Affine::rotateClockwise(static_cast<float>(i * 29 + f)) *
                       Affine::translate(-8, -8);
            uint8_t a = static_cast<uint8_t>(80 + hash(i * 5 + 3) % 175);
            q.push_back(quad(m, 16, 16, Rect(0, 0, 16, 16), {255, static_cast<uint8_t>(120 + i % 100), 40, a}));
        }
        c.drawQuads(particle.get(), q.data(), q.size(), BlendFunc::ADDITIVE);
    }
    void drawAll(Canvas& c, int f) const {
        drawBackgrounds(c, f);
        drawTiles(c, f);
        drawSprites(c, f);
        drawLabels(c);
        drawParticles(c, f);
    }
    // As the game draws a frame: recorded, then drawn with what later opaque quads hide skipped.
    void draw(SoftwareCanvas& c, int f) const {
        c.beginFrame({0, 0, 0, 255});
        drawAll(c, f);
        c.endFrame();
    }
    // Every quad drawn at once, in order (every layer's pixels are written).
    void drawImmediate(SoftwareCanvas& c, int f) const {
        c.clear({0, 0, 0, 255});
        drawAll(c, f);
    }
};

const RunnerFrame& frame() {
    static const RunnerFrame f;
    return f;
}

void BM_Frame(benchmark::State& state) {
    const RunnerFrame& scene = frame();
    SoftwareCanvas canvas;
    int f = 0;
    scene.draw(canvas, f++);  // row summaries are built once, as in a running game
    for (auto _ : state) {
        scene.draw(canvas, f++);
        benchmark::DoNotOptimize(canvas.image().rgba.data());
    }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

void BM_FrameImmediate(benchmark::State& state) {
    const RunnerFrame& scene = frame();
    SoftwareCanvas canvas;
    int f = 0;
    scene.drawImmediate(canvas, f++);
    for (auto _ : state) {
        scene.drawImmediate(canvas, f++);
        benchmark::DoNotOptimize(canvas.image().rgba.data());
    }
}
BENCHMARK(BM_FrameImmediate)->Unit(benchmark::kMillisecond);

template <class Fn>
void part(benchmark::State& state, Fn fn) {
    SoftwareCanvas canvas;
    int f = 0;
    fn(canvas, f++);
    for (auto _ : state) {
        fn(canvas, f++);
        benchmark::DoNotOptimize(canvas.image().rgba.data());
    }
}

void BM_Part_Backgrounds(benchmark::State& s) {
    part(s, [](Canvas& c, int f) { frame().drawBackgrounds(c, f); });
}
void BM_Part_Tiles(benchmark::State& s) {
    part(s, [](Canvas& c, int f) { frame().drawTiles(c, f); });
}
void BM_Part_Sprites(benchmark::State& s) {
    part(s, [](Canvas& c, int f) { frame().drawSprites(c, f); });
}
void BM_Part_Particles(benchmark::State& s) {
    part(s, [](Canvas& c, int f) { frame().drawParticles(c, f); });
}
void BM_Part_Clear(benchmark::State& s) {
    part(s, [](SoftwareCanvas& c, int) { c.clear({0, 0, 0, 255}); });
}
BENCHMARK(BM_Part_Backgrounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_Tiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_Sprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_Particles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_Clear)->Unit(benchmark::kMillisecond);

}  // namespace
