#include "png_unfilter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace engine::png {

namespace {

// A pixel as a 4-byte word, its bytes added without carries from one to the next.
uint32_t load4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void store4(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
uint32_t addBytes(uint32_t x, uint32_t y) {
    return ((x & 0x7f7f7f7fu) + (y & 0x7f7f7f7fu)) ^ ((x ^ y) & 0x80808080u);
}
// (a + b) / 2 rounded down, byte by byte.
uint32_t halfSumBytes(uint32_t a, uint32_t b) {
    return (a & b) + (((a ^ b) & 0xfefefefeu) >> 1);
}

void sub(const uint8_t* in, uint8_t* out, size_t bytes) {
    uint32_t left = 0;
    for (size_t i = 0; i < bytes; i += 4) {
        left = addBytes(load4(in + i), left);
        store4(out + i, left);
    }
}

void average(const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes) {
    uint32_t left = 0;
    for (size_t i = 0; i < bytes; i += 4) {
        left = addBytes(load4(in + i), halfSumBytes(left, load4(above + i)));
        store4(out + i, left);
    }
}

// One byte at a time, on every machine: the reference of the vector paths below.
void portablePaeth(const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        const int a = i >= 4 ? out[i - 4] : 0, b = above[i], c = i >= 4 ? above[i - 4] : 0;
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        out[i] = static_cast<uint8_t>(in[i] + predicted);
    }
}

#if defined(__SSE2__)
// The predictor on 16-bit lanes: of left `a`, above `b` and above-left `c`, the one nearest
// to a + b - c, ties going to a, then b.
__m128i paethPredict(__m128i a, __m128i b, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    auto magnitude = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
    const __m128i pa = magnitude(bc), pb = magnitude(ac), pc = magnitude(_mm_add_epi16(bc, ac));
    const __m128i least = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
    const __m128i takeA = _mm_cmpeq_epi16(pa, least), takeB = _mm_cmpeq_epi16(pb, least);
    const __m128i bOrC = _mm_or_si128(_mm_and_si128(takeB, b), _mm_andnot_si128(takeB, c));
    return _mm_or_si128(_mm_and_si128(takeA, a), _mm_andnot_si128(takeA, bOrC));
}

__m128i widen(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(load4(p))), _mm_setzero_si128());
}

void paeth(const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes) {
    const __m128i low = _mm_set1_epi16(0xff);
    __m128i a = _mm_setzero_si128(), c = a;
    for (size_t i = 0; i < bytes; i += 4) {
        const __m128i b = widen(above + i);
        a = _mm_and_si128(_mm_add_epi16(paethPredict(a, b, c), widen(in + i)), low);
        store4(out + i, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(a, a))));
        c = b;
    }
}

// The low half of each register works on the first row at pixel x, the high half on the
// second row at pixel x - 1, whose above and above-left pixels the first row has just made.
void paethPair(const uint8_t* in0, const uint8_t* in1, const uint8_t* above, uint8_t* out0, uint8_t* out1,
               size_t bytes) {
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xff);
    const size_t n = bytes / 4;
    __m128i a = zero;      // [first row x - 1, second row x - 2]
    __m128i bLast = zero;  // [above x - 1, first row x - 2]: the next step's above-left
    for (size_t x = 0; x <= n; ++x) {
        const __m128i b = _mm_unpacklo_epi64(x < n ? widen(above + 4 * x) : zero, a);
        const __m128i filtered =
            _mm_unpacklo_epi64(x < n ? widen(in0 + 4 * x) : zero, x > 0 ? widen(in1 + 4 * (x - 1)) : zero);
        a = _mm_and_si128(_mm_add_epi16(paethPredict(a, b, bLast), filtered), low);
        const __m128i packed = _mm_packus_epi16(a, a);
        if (x < n) store4(out0 + 4 * x, static_cast<uint32_t>(_mm_cvtsi128_si32(packed)));
        if (x > 0) store4(out1 + 4 * (x - 1), static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4))));
        bLast = b;
    }
}
#elif defined(__ARM_NEON)
// The predictor on 16-bit lanes: of left `a`, above `b` and above-left `c`, the one nearest
// to a + b - c, ties going to a, then b.
int16x8_t paethPredict(int16x8_t a, int16x8_t b, int16x8_t c) {
    const int16x8_t bc = vsubq_s16(b, c), ac = vsubq_s16(a, c);
    const int16x8_t pa = vabsq_s16(bc), pb = vabsq_s16(ac), pc = vabsq_s16(vaddq_s16(bc, ac));
    const uint16x8_t takeA = vandq_u16(vcleq_s16(pa, pb), vcleq_s16(pa, pc)), takeB = vcleq_s16(pb, pc);
    return vbslq_s16(takeA, a, vbslq_s16(takeB, b, c));
}

// One pixel's four bytes as 16-bit lanes.
int16x4_t widen(const uint8_t* p) {
    return vget_low_s16(vreinterpretq_s16_u16(vmovl_u8(vcreate_u8(load4(p)))));
}

// The lanes' low bytes, the low half's four at `p0`, the high half's four at `p1` (when given).
void narrowStore(int16x8_t v, uint8_t* p0, uint8_t* p1) {
    const uint32x2_t bytes = vreinterpret_u32_u8(vmovn_u16(vreinterpretq_u16_s16(v)));
    if (p0) store4(p0, vget_lane_u32(bytes, 0));
    if (p1) store4(p1, vget_lane_u32(bytes, 1));
}

void paeth(const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes) {
    const int16x4_t zero = vdup_n_s16(0);
    const int16x8_t low = vdupq_n_s16(0xff);
    int16x8_t a = vdupq_n_s16(0), c = a;
    for (size_t i = 0; i < bytes; i += 4) {
        const int16x8_t b = vcombine_s16(widen(above + i), zero);
        a = vandq_s16(vaddq_s16(paethPredict(a, b, c), vcombine_s16(widen(in + i), zero)), low);
        narrowStore(a, out + i, nullptr);
        c = b;
    }
}

// The low half of each register works on the first row at pixel x, the high half on the
// second row at pixel x - 1, whose above and above-left pixels the first row has just made.
void paethPair(const uint8_t* in0, const uint8_t* in1, const uint8_t* above, uint8_t* out0, uint8_t* out1,
               size_t bytes) {
    const int16x4_t zero = vdup_n_s16(0);
    const int16x8_t low = vdupq_n_s16(0xff);
    const size_t n = bytes / 4;
    int16x8_t a = vdupq_n_s16(0);  // [first row x - 1, second row x - 2]
    int16x8_t bLast = a;           // [above x - 1, first row x - 2]: the next step's above-left
    for (size_t x = 0; x <= n; ++x) {
        const int16x8_t b = vcombine_s16(x < n ? widen(above + 4 * x) : zero, vget_low_s16(a));
        const int16x8_t filtered =
            vcombine_s16(x < n ? widen(in0 + 4 * x) : zero, x > 0 ? widen(in1 + 4 * (x - 1)) : zero);
        a = vandq_s16(vaddq_s16(paethPredict(a, b, bLast), filtered), low);
        narrowStore(a, x < n ? out0 + 4 * x : nullptr, x > 0 ? out1 + 4 * (x - 1) : nullptr);
        bLast = b;
    }
}
#else
void paeth(const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes) {
    portablePaeth(in, above, out, bytes);
}

void paethPair(const uint8_t* in0, const uint8_t* in1, const uint8_t* above, uint8_t* out0, uint8_t* out1,
               size_t bytes) {
    portablePaeth(in0, above, out0, bytes);
    portablePaeth(in1, out0, out1, bytes);
}
#endif

// The filters, with the Paeth predictor's row given.
template <void (*Paeth)(const uint8_t*, const uint8_t*, uint8_t*, size_t)>
bool unfilter(int filter, const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes) {
    switch (filter) {
        case 0:
            if (in != out) std::memcpy(out, in, bytes);
            return true;
        case 1:
            sub(in, out, bytes);
            return true;
        case 2:
            for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(in[i] + above[i]);
            return true;
        case 3:
            average(in, above, out, bytes);
            return true;
        case 4:
            Paeth(in, above, out, bytes);
            return true;
        default:
            return false;
    }
}

}  // namespace

bool unfilterRow(int filter, const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes) {
    return unfilter<paeth>(filter, in, above, out, bytes);
}

void unfilterPaethPair(const uint8_t* in0, const uint8_t* in1, const uint8_t* above, uint8_t* out0, uint8_t* out1,
                       size_t bytes) {
    paethPair(in0, in1, above, out0, out1, bytes);
}

bool portable::unfilterRow(int filter, const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes) {
    return unfilter<portablePaeth>(filter, in, above, out, bytes);
}

void portable::unfilterPaethPair(const uint8_t* in0, const uint8_t* in1, const uint8_t* above, uint8_t* out0,
                                 uint8_t* out1, size_t bytes) {
    portablePaeth(in0, above, out0, bytes);
    portablePaeth(in1, out0, out1, bytes);
}

}  // namespace engine::png
