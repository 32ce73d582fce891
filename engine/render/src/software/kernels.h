#pragma once
// The software renderer's inner loops: blending rows of texels into the picture under the
// blend pairs the game uses (their own loops) and any other pair (the general formula).

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/canvas.h"

namespace engine::raster {

// The two blend pairs nearly everything uses get their own inner loops; every other pair goes
// through the general formula.
enum class Mode { Over, Add, General };
Mode modeOf(BlendFunc b);

// The quad's colour (multiplied into every texel) and its blend pair.
struct Shade {
    uint8_t tint[4];
    BlendFactor src;
    BlendFactor dst;
};

// Where the texels of a quad may be read: its uv box, inside the texture.
struct TexelBox {
    int uMin, uMax, vMin, vMax;
};

// Fixed point with 16 fraction bits for stepping texel coordinates along a row: floor(v * 2^16),
// clamped far outside any picture.
inline int64_t toFix(double v) {
    const double f = std::clamp(v, -1e12, 1e12) * 65536.0;
    const auto i = static_cast<int64_t>(f);
    return i - (static_cast<double>(i) > f);  // floor without a library call
}

// Span kernels. `d` is the first destination pixel of the span, n pixels long. The shade and
// the texel box come by value: the byte stores into the picture could alias anything reached
// through a reference, which would reload them for every pixel.
//   unit:   texel i of `texels` onto pixel i;
//   step:   texel column u >> 16 of one texel row, u growing by du a pixel;
//   affine: texel (u >> 16, v >> 16) of the texture, both growing along the row.
using UnitSpan = void (*)(uint8_t* d, const uint8_t* texels, int n, Shade sh);
using StepSpan = void (*)(uint8_t* d, const uint8_t* texRow, int n, int64_t u, int64_t du, int uMin, int uMax,
                          Shade sh);
using AffineSpan = void (*)(uint8_t* d, const uint8_t* texBase, size_t texStride, int n, int64_t u, int64_t v,
                            int64_t du, int64_t dv, TexelBox box, Shade sh);

struct Kernels {
    UnitSpan unit;
    StepSpan step;
    AffineSpan affine;
};

// One pixel at a time (the portable path), or four at once where the machine has 128-bit
// vectors (SSE2, NEON); both give the same bytes. The general blend formula is one pixel at a
// time on either path.
enum class KernelPath { OnePixel, FourPixels };
Kernels pickKernels(Mode m, bool tinted, KernelPath path = KernelPath::FourPixels);
// Whether FourPixels is a path of its own on this machine.
bool hasFourPixelKernels();

// Sets n pixels to `color`.
void fillPixels(uint8_t* p, size_t n, Color4B color);

}  // namespace engine::raster
