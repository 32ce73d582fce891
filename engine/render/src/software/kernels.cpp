/*
 * Blends rows of RGBA texels into destination rows. The caller first turns a blend pair into a
 * mode, then trades mode, tint flag and path for three function pointers, so none of those choices
 * is tested inside a pixel loop. Each span function works out which texel belongs to which pixel
 * and hands it to a blend step, which tints it and then mixes it with the destination. The
 * four-pixel spans use the same one-pixel step for their leftovers, so both must round alike.
 * Nothing is kept between calls.
 */
#include "software/kernels.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "software/pixels4.h"

namespace engine::raster {

namespace {

// Blending in 8-bit integers: every factor is 0..255 standing for 0..1.
inline uint32_t mul255(uint32_t a, uint32_t b) {
    // The 128 rounds to nearest; adding x >> 8 makes up for dividing by 256. 255 * 255 gives
    // 65153, then 65407 >> 8 = 255; without that term it would be 254 and full white would darken.
    uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;  // exact round(a * b / 255) for a, b <= 255
}
inline uint8_t sat(uint32_t v) {
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// `s` must be the source after tinting. For ch 3 the colour factors read alpha as well.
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
    // memcpy, as p need not be aligned for a 32-bit read.
    std::memcpy(&v, p, 4);
    return v;
}
inline void store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
// round(x / 255) in both halves, for halves up to 255 * 255.
inline uint32_t div255Lanes(uint32_t x) {
    // A half peaks at 65025 + 128 + 254 = 65407, so the low one never carries into the high one.
    x += 0x00800080;
    return ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
}
// Halves above 255 become 255.
inline uint32_t saturateLanes(uint32_t x) {
    // Bit 8 marks a half of 256..511, and 0x100 - 1 then sets its low eight bits: 300 (0x12C)
    // becomes 0x1FF, masked to 255, while 200 passes unchanged.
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
        // Both shortcuts give exactly what the formula would: alpha 0 keeps the destination, alpha
        // 255 stores the source.
        if (a == 0) return;
        if (a == 255) {
            store(d, s);
            return;
        }
        const uint32_t ia = 255 - a, t = load(d);
        // The weights sum to 255, so a half stays within 65025 and is rounded once: 200 at alpha
        // 128 over 100 is 38300 / 255, so 150.
        const uint32_t rb = div255Lanes((s & kLanes) * a + (t & kLanes) * ia);
        const uint32_t ga = div255Lanes(((s >> 8) & kLanes) * a + ((t >> 8) & kLanes) * ia);
        store(d, rb | ga << 8);
    } else if constexpr (M == Mode::Add) {
        const uint32_t a = s >> 24;
        if (a == 0) return;
        const uint32_t t = load(d);
        // The product is rounded before the destination is added, so a half is at most 510, within
        // reach of saturateLanes.
        const uint32_t rb = saturateLanes(div255Lanes((s & kLanes) * a) + (t & kLanes));
        const uint32_t ga = saturateLanes(div255Lanes(((s >> 8) & kLanes) * a) + ((t >> 8) & kLanes));
        store(d, rb | ga << 8);
    } else {
        uint8_t src[4], out[4];
        store(src, s);
        for (int c = 0; c < 4; ++c) {
            // Each product is rounded by itself, so with the SrcAlpha and OneMinusSrcAlpha factors
            // the result can differ from Over: source 2 at alpha 100 over 1 gives 1 + 1 = 2 here,
            // but 355 / 255, so 1, there.
            out[c] = sat(mul255(src[c], factor(sh.src, c, src, d)) + mul255(d[c], factor(sh.dst, c, src, d)));
        }
        std::memcpy(d, out, 4);
    }
}

inline int fixToTexel(int64_t f, int lo, int hi) {
    int64_t t = f >> 16;  // arithmetic shift: floor
    // Clamped while still 64 bits wide: a coordinate far off the texture may not fit an int.
    return static_cast<int>(std::clamp<int64_t>(t, lo, hi));
}

// Nothing is clamped here: the caller must make sure that all n texels lie within the row.
template <Mode M, bool T>
void unitSpan(uint8_t* d, const uint8_t* texels, int n, const Shade sh) {
    for (int i = 0; i < n; ++i) blendPixel<M, T>(d + 4 * i, texels + 4 * i, sh);
}

template <Mode M, bool T>
void stepSpan(uint8_t* d, const uint8_t* texRow, int n, int64_t u, const int64_t du, const int uMin, const int uMax,
              const Shade sh) {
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

#if KAVAROO_PIXELS4
// The same spans four pixels at a time; the last n % 4 pixels go one by one.
template <Mode M, bool T>
inline void blend4(uint8_t* d, px4::Px4 s, px4::Tint4 tint) {
    // Tinting comes first because the alpha tests below need the tinted alpha: an opaque texel
    // under a half-clear tint must be blended.
    if constexpr (T) s = px4::tint(s, tint);
    if constexpr (M == Mode::Over) {
        if (px4::allOpaque(s)) {
            px4::store(d, s);
        } else if (!px4::allClear(s)) {
            px4::store(d, px4::over(s, px4::load(d)));
        }
    } else {
        if (!px4::allClear(s)) px4::store(d, px4::add(s, px4::load(d)));
    }
}

template <Mode M, bool T>
void unitSpan4(uint8_t* d, const uint8_t* texels, int n, const Shade sh) {
    const px4::Tint4 tint = px4::tintOf(sh.tint);
    int i = 0;
    // With n = 7, pixels 0 to 3 go together and 4 to 6 singly, so nothing past the span is read or
    // written.
    for (; i + 4 <= n; i += 4) blend4<M, T>(d + 4 * i, px4::load(texels + 4 * i), tint);
    for (; i < n; ++i) blendPixel<M, T>(d + 4 * i, texels + 4 * i, sh);
}

// Whether fixed-point coordinate f, stepping df for n pixels, stays inside texels [lo, hi]: the
// kernels then need no clamp per pixel (the coordinate is linear, so its ends decide).
inline bool staysInside(int64_t f, int64_t df, int n, int lo, int hi) {
    const int64_t last = f + df * (n - 1);
    // `end` is one texel past hi, as every fraction within texel hi still floors to hi. For texels
    // 0..7, starting at 0.5 and stepping 1, eight pixels end at 7.5 and fit; nine do not.
    const int64_t min = int64_t{lo} << 16, end = (int64_t{hi} + 1) << 16;
    return std::min(f, last) >= min && std::max(f, last) < end;
}

// n pixels from the texels at(0), at(1), ...; at(i) is a texel's address.
template <Mode M, bool T, class At>
inline void fetchSpan4(uint8_t* d, int n, const Shade& sh, At at) {
    const px4::Tint4 tint = px4::tintOf(sh.tint);
    int i = 0;
    for (; i + 4 <= n; i += 4) blend4<M, T>(d + 4 * i, px4::gather(at(i), at(i + 1), at(i + 2), at(i + 3)), tint);
    for (; i < n; ++i) blendPixel<M, T>(d + 4 * i, at(i), sh);
}

template <Mode M, bool T>
void stepSpan4(uint8_t* d, const uint8_t* texRow, int n, int64_t u, const int64_t du, const int uMin, const int uMax,
               const Shade sh) {
    if (staysInside(u, du, n, uMin, uMax)) {
        // In integers u + du * i equals i repeated additions, so this picks the same texels as
        // stepSpan.
        fetchSpan4<M, T>(d, n, sh, [&](int i) { return texRow + 4 * ((u + du * i) >> 16); });
    } else {
        fetchSpan4<M, T>(d, n, sh, [&](int i) { return texRow + 4 * fixToTexel(u + du * i, uMin, uMax); });
    }
}

template <Mode M, bool T>
void affineSpan4(uint8_t* d, const uint8_t* texBase, const size_t texStride, int n, int64_t u, int64_t v,
                 const int64_t du, const int64_t dv, const TexelBox box, const Shade sh) {
    // One axis leaving the box is enough to send the whole span through the clamped version.
    if (staysInside(u, du, n, box.uMin, box.uMax) && staysInside(v, dv, n, box.vMin, box.vMax)) {
        fetchSpan4<M, T>(d, n, sh, [&](int i) {
            return texBase + static_cast<size_t>((v + dv * i) >> 16) * texStride +
                   4 * static_cast<size_t>((u + du * i) >> 16);
        });
    } else {
        fetchSpan4<M, T>(d, n, sh, [&](int i) {
            return texBase + static_cast<size_t>(fixToTexel(v + dv * i, box.vMin, box.vMax)) * texStride +
                   4 * static_cast<size_t>(fixToTexel(u + du * i, box.uMin, box.uMax));
        });
    }
}
#endif

template <Mode M, bool T>
constexpr Kernels kernelsFor(KernelPath path) {
#if KAVAROO_PIXELS4
    // blend4 treats every mode but Over as Add, so this test must keep General away from the
    // four-pixel spans.
    if (M != Mode::General && path == KernelPath::FourPixels)
        return {&unitSpan4<M, T>, &stepSpan4<M, T>, &affineSpan4<M, T>};
#else
    (void)path;
#endif
    return {&unitSpan<M, T>, &stepSpan<M, T>, &affineSpan<M, T>};
}

}  // namespace

Kernels pickKernels(Mode m, bool tinted, KernelPath path) {
    switch (m) {
        case Mode::Over:
            return tinted ? kernelsFor<Mode::Over, true>(path) : kernelsFor<Mode::Over, false>(path);
        case Mode::Add:
            return tinted ? kernelsFor<Mode::Add, true>(path) : kernelsFor<Mode::Add, false>(path);
        case Mode::General:
            break;
    }
    // General always ends up with the one-pixel spans, whatever the path.
    return tinted ? kernelsFor<Mode::General, true>(path) : kernelsFor<Mode::General, false>(path);
}

bool hasFourPixelKernels() {
    return KAVAROO_PIXELS4 != 0;
}

// The Over and Add loops ignore the factors in Shade, so the mode must be derived from the same
// pair that fills the shade.
Mode modeOf(BlendFunc b) {
    if (b == BlendFunc::ALPHA) return Mode::Over;
    if (b == BlendFunc::ADDITIVE) return Mode::Add;
    return Mode::General;
}

void fillPixels(uint8_t* p, size_t n, Color4B color) {
    // The first pixel is written unconditionally below, so an empty range has to leave here.
    if (n == 0) return;
    const uint8_t px[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(p, px, 4);
    // Doubling copies: fills the pixels in log(n) memcpy calls.
    size_t done = 1;
    while (done < n) {
        // chunk never exceeds done, so source and destination do not overlap, nor does it pass the
        // end: for n = 10 the copies are 1, 2, 4 and 2 pixels.
        size_t chunk = std::min(done, n - done);
        std::memcpy(p + done * 4, p, chunk * 4);
        done += chunk;
    }
}

}  // namespace engine::raster
