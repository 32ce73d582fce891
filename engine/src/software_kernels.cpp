#include "software_kernels.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace engine::raster {

namespace {

// Blending in 8-bit integers: every factor is 0..255 standing for 0..1.
inline uint32_t mul255(uint32_t a, uint32_t b) {
    uint32_t x = a * b + 128;
    // For 255 * 255, x is 65153, x >> 8 is 254, and (65153 + 254) >> 8 gives 255.
    return (x + (x >> 8)) >> 8;  // exact round(a * b / 255) for a, b <= 255
}
inline uint8_t sat(uint32_t v) {
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// `s` must be the source after tinting. The colour factors use the channel being computed, so for
// channel 3 they equal the alpha factors.
inline uint32_t factor(BlendFactor f, int ch, const uint8_t* s, const uint8_t* d) {
    switch (f) {
        case BlendFactor::Zero:
            return 0;
        case BlendFactor::One:
            return 255;
        case BlendFactor::SrcColor:
            return s[ch];
        case BlendFactor::OneMinusSrcColor:
            return 255u - s[ch];
        case BlendFactor::SrcAlpha:
            return s[3];
        case BlendFactor::OneMinusSrcAlpha:
            return 255u - s[3];
        case BlendFactor::DstAlpha:
            return d[3];
        case BlendFactor::OneMinusDstAlpha:
            return 255u - d[3];
        case BlendFactor::DstColor:
            return d[ch];
        case BlendFactor::OneMinusDstColor:
            return 255u - d[ch];
    }
    return 0;
}

// Pixels as 32-bit words, R in the lowest byte (the byte order of Image on little-endian
// machines). Two channels are worked on at once, one in each 16-bit half: R and B, then G and A.
static_assert(std::endian::native == std::endian::little, "pixel words assume little-endian bytes");
constexpr uint32_t kLanes = 0x00FF00FF;
inline uint32_t load(const uint8_t* p) {
    uint32_t v;
    // memcpy lets p have any alignment and avoids reading bytes through a uint32_t pointer.
    std::memcpy(&v, p, 4);
    return v;
}
inline void store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
// round(x / 255) in both halves, for halves up to 255 * 255.
inline uint32_t div255Lanes(uint32_t x) {
    // A half reaches at most 65025 + 128 = 65153, and 65407 after the next addition, so nothing
    // carries into its neighbour. The inner mask drops the upper half's bits that the shift moves
    // down.
    x += 0x00800080;
    return ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
}
// Halves above 255 become 255.
inline uint32_t saturateLanes(uint32_t x) {
    // Bit 8 marks a half in 256..510. For 300 (0x12C), 0x100 - 1 = 0xFF is ORed in and the mask
    // leaves 255.
    uint32_t over = x & 0x01000100;
    return (x | (over - (over >> 8))) & kLanes;
}

template <bool Tinted>
inline uint32_t sourceTexel(const uint8_t* texel, const Shade& sh) {
    const uint32_t t = load(texel);
    if constexpr (Tinted) {
        // Channel by channel texel * tint / 255, two channels a multiply-and-round.
        const uint32_t rb = (t & 0xFF) * sh.tint[0] | ((t >> 16) & 0xFF) * sh.tint[2] << 16;
        const uint32_t ga = ((t >> 8) & 0xFF) * sh.tint[1] | (t >> 24) * sh.tint[3] << 16;
        return div255Lanes(rb) | div255Lanes(ga) << 8;
    } else {
        return t;
    }
}

template <Mode M, bool Tinted>
inline void blendPixel(uint8_t* d, const uint8_t* texel, const Shade& sh) {
    const uint32_t s = sourceTexel<Tinted>(texel, sh);
    if constexpr (M == Mode::Over) {
        // GL's src alpha / one minus src alpha on all four channels, so alpha becomes
        // a * a + dstAlpha * (1 - a).
        const uint32_t a = s >> 24;
        // Both shortcuts give the bytes the full formula would: alpha 0 keeps the destination and
        // 255 stores the source.
        if (a == 0) return;
        if (a == 255) {
            store(d, s);
            return;
        }
        const uint32_t ia = 255 - a, t = load(d);
        // The weights add up to 255, so a half never exceeds 65025, the limit of div255Lanes.
        // Source 200 at alpha 128 over 100 is 25600 + 12700 = 38300, which rounds to 150.
        const uint32_t rb = div255Lanes((s & kLanes) * a + (t & kLanes) * ia);
        const uint32_t ga = div255Lanes(((s >> 8) & kLanes) * a + ((t >> 8) & kLanes) * ia);
        store(d, rb | ga << 8);
    } else if constexpr (M == Mode::Add) {
        const uint32_t a = s >> 24;
        if (a == 0) return;
        const uint32_t t = load(d);
        // The destination is added unscaled, so a half can reach 510 and must be saturated before
        // the halves are joined.
        const uint32_t rb = saturateLanes(div255Lanes((s & kLanes) * a) + (t & kLanes));
        const uint32_t ga = saturateLanes(div255Lanes(((s >> 8) & kLanes) * a) + ((t >> 8) & kLanes));
        store(d, rb | ga << 8);
    } else {
        uint8_t src[4], out[4];
        store(src, s);
        for (int c = 0; c < 4; ++c) {
            // Each product is rounded before the sum, while Over rounds once. Source 3 at alpha 51
            // over 2 is 0.6 + 1.6: Over stores 2, but here 1 + 2 = 3. Alpha 0 gets no early exit,
            // since factors such as One still contribute.
            out[c] = sat(mul255(src[c], factor(sh.src, c, src, d)) + mul255(d[c], factor(sh.dst, c, src, d)));
        }
        std::memcpy(d, out, 4);
    }
}

// floor() without a library call, for values already known to fit (callers clamp first).
inline int64_t floorToInt64(double v) {
    int64_t i = static_cast<int64_t>(v);
    return i - (static_cast<double>(i) > v);
}

inline int fixToTexel(int64_t f, int lo, int hi) {
    int64_t t = f >> 16;  // arithmetic shift: floor
    // Clamping happens in 64 bits because toFix allows coordinates far beyond int.
    return static_cast<int>(std::clamp<int64_t>(t, lo, hi));
}

template <Mode M, bool T>
void unitSpan(uint8_t* d, const uint8_t* texels, int n, const Shade sh) {
    for (int i = 0; i < n; ++i) blendPixel<M, T>(d + 4 * i, texels + 4 * i, sh);
}

template <Mode M, bool T>
void stepSpan(uint8_t* d, const uint8_t* texRow, int n, int64_t u, const int64_t du, const int uMin, const int uMax,
              const Shade sh) {
    // With u = 49152 (0.75) and du = 32768 (0.5), the texels are 0, 1, 1, 2. Columns outside the
    // box repeat its edge texel.
    for (int i = 0; i < n; ++i, u += du) blendPixel<M, T>(d + 4 * i, texRow + 4 * fixToTexel(u, uMin, uMax), sh);
}

template <Mode M, bool T>
void affineSpan(uint8_t* d, const uint8_t* texBase, const size_t texStride, int n, int64_t u, int64_t v,
                const int64_t du, const int64_t dv, const TexelBox box, const Shade sh) {
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        const int tx = fixToTexel(u, box.uMin, box.uMax);
        const int ty = fixToTexel(v, box.vMin, box.vMax);
        blendPixel<M, T>(d + 4 * i, texBase + static_cast<size_t>(ty) * texStride + 4 * static_cast<size_t>(tx), sh);
    }
}

template <Mode M, bool T>
constexpr Kernels kernelsFor() {
    return {&unitSpan<M, T>, &stepSpan<M, T>, &affineSpan<M, T>};
}

}  // namespace

int64_t toFix(double v) {
    return floorToInt64(std::clamp(v, -1e12, 1e12) * 65536.0);
}

Kernels pickKernels(Mode m, bool tinted) {
    switch (m) {
        case Mode::Over:
            return tinted ? kernelsFor<Mode::Over, true>() : kernelsFor<Mode::Over, false>();
        case Mode::Add:
            return tinted ? kernelsFor<Mode::Add, true>() : kernelsFor<Mode::Add, false>();
        case Mode::General:
            break;
    }
    return tinted ? kernelsFor<Mode::General, true>() : kernelsFor<Mode::General, false>();
}

Mode modeOf(BlendFunc b) {
    // The Over and Add loops never read the shade's factors, so these two constants must match the
    // formulas written into blendPixel.
    if (b == BlendFunc::ALPHA) return Mode::Over;
    if (b == BlendFunc::ADDITIVE) return Mode::Add;
    return Mode::General;
}

void fillPixels(uint8_t* p, size_t n, Color4B color) {
    // This must precede the first copy, which writes a pixel unconditionally.
    if (n == 0) return;
    const uint8_t px[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(p, px, 4);
    // Doubling copies: fills the pixels in log(n) memcpy calls.
    size_t done = 1;
    while (done < n) {
        // For n = 10 the chunks are 1, 2, 4 and 2. A chunk never exceeds `done`, so source and
        // destination do not overlap, as memcpy requires.
        size_t chunk = std::min(done, n - done);
        std::memcpy(p + done * 4, p, chunk * 4);
        done += chunk;
    }
}

}  // namespace engine::raster
