// The software renderer's four-pixel kernels (SSE2, NEON, WebAssembly SIMD128) against its
// one-pixel kernels: the same bytes for every blend pair, tint, alpha and span length, whether
// the texel coordinates stay inside the texel box or run out of it and are clamped.

#include "software/kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::BlendFactor;
using engine::BlendFunc;
using engine::raster::KernelPath;
using engine::raster::Kernels;
using engine::raster::Mode;
using engine::raster::Shade;
using engine::raster::TexelBox;

constexpr int kTexW = 40, kTexH = 24;

// Texels of every alpha (0 and 255 often, as real pictures have them) and random colours.
std::vector<uint8_t> randomPixels(std::mt19937& rng, size_t count) {
    std::vector<uint8_t> p(count * 4);
    for (size_t i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c) p[4 * i + c] = static_cast<uint8_t>(rng());
        const uint32_t pick = rng() % 8;
        p[4 * i + 3] = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(i % 256);
    }
    return p;
}

struct Pair {
    const char* name;
    BlendFunc blend;
};

TEST(SoftwareKernels, FourPixelsGiveTheBytesOfOnePixel) {
    if (!engine::raster::hasFourPixelKernels()) GTEST_SKIP() << "no 128-bit vectors on this machine";
    const Pair pairs[] = {
        {"over", BlendFunc::ALPHA},
        {"add", BlendFunc::ADDITIVE},
        {"general", {BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha}},
    };
    const uint8_t tints[][4] = {{255, 255, 255, 255}, {200, 90, 255, 255}, {255, 255, 255, 77}, {13, 250, 128, 1}};
    std::mt19937 rng(7);
    const std::vector<uint8_t> tex = randomPixels(rng, static_cast<size_t>(kTexW) * kTexH);
    const TexelBox box{3, kTexW - 5, 2, kTexH - 3};
    for (const Pair& pair : pairs) {
        for (const auto& t : tints) {
            const bool tinted = !(t[0] == 255 && t[1] == 255 && t[2] == 255 && t[3] == 255);
            const Mode mode = engine::raster::modeOf(pair.blend);
            const Kernels one = engine::raster::pickKernels(mode, tinted, KernelPath::OnePixel);
            const Kernels four = engine::raster::pickKernels(mode, tinted, KernelPath::FourPixels);
            const Shade sh{{t[0], t[1], t[2], t[3]}, pair.blend.src, pair.blend.dst};
            for (int n = 0; n <= 37; ++n) {
                SCOPED_TRACE(std::string(pair.name) + " tint " + std::to_string(t[0]) + "," + std::to_string(t[3]) +
                             " n " + std::to_string(n));
                const std::vector<uint8_t> dst = randomPixels(rng, static_cast<size_t>(n));
                auto run = [&](const Kernels& k, int which, int64_t u, int64_t v, int64_t du, int64_t dv) {
                    std::vector<uint8_t> d = dst;
                    if (which == 0) k.unit(d.data(), tex.data() + 4 * (kTexW + 1), n, sh);
                    if (which == 1) k.step(d.data(), tex.data() + 4 * kTexW * 5, n, u, du, box.uMin, box.uMax, sh);
                    if (which == 2) k.affine(d.data(), tex.data(), 4 * kTexW, n, u, v, du, dv, box, sh);
                    return d;
                };
                // Inside the box, then far enough out on both ends that clamping decides.
                const int64_t inside[4] = {4 << 16, 3 << 16, 20000, 9000};
                const int64_t across[4] = {-(6 << 16), (kTexH + 4) << 16, 2 << 16, -(1 << 16)};
                for (int which = 0; which < 3; ++which) {
                    for (const int64_t* c : {inside, across}) {
                        EXPECT_EQ(run(one, which, c[0], c[1], c[2], c[3]), run(four, which, c[0], c[1], c[2], c[3]))
                            << "kernel " << which;
                    }
                }
            }
        }
    }
}

}  // namespace
