/*
 * Rebuilds a picture row from PNG-filtered bytes. unfilterRow picks the routine for the filter
 * type; type 0 copies, the others add a prediction made from rebuilt neighbours. Sub, average and
 * Paeth run left to right because each pixel needs the finished one before it.
 */
#include "png_unfilter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::png {

namespace {

// Pixels are handled as 4-byte words, bytes added without carries between them. For 3-byte
// pixels the fourth byte is scratch: the caller leaves a byte of room after each row.
uint32_t load4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void store4(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
uint32_t addBytes(uint32_t x, uint32_t y) {
    // Adds the low seven bits of each byte, so a carry stops at bit 7, then puts the top bits in
    // by xor. For 0xff + 0x02: 0x7f + 0x02 = 0x81, xor 0x80 gives 0x01.
    return ((x & 0x7f7f7f7fu) + (y & 0x7f7f7f7fu)) ^ ((x ^ y) & 0x80808080u);
}
// (a + b) / 2 rounded down, byte by byte.
uint32_t halfSumBytes(uint32_t a, uint32_t b) {
    // Shared bits plus half the differing ones. The mask drops each byte's lowest bit, which the
    // shift would push into the byte below. For 5 and 8: 0 + (12 >> 1) = 6.
    return (a & b) + (((a ^ b) & 0xfefefefeu) >> 1);
}

void sub(const uint8_t* in, uint8_t* out, size_t bytes, size_t n) {
    uint32_t left = 0;
    for (size_t i = 0; i < bytes; i += n) {
        left = addBytes(load4(in + i), left);
        // With 3-byte pixels the fourth byte stored lands on the next pixel, which the next round
        // overwrites. `in` and `out` must therefore be separate buffers.
        store4(out + i, left);
    }
}

void average(const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes, size_t n) {
    uint32_t left = 0;
    for (size_t i = 0; i < bytes; i += n) {
        left = addBytes(load4(in + i), halfSumBytes(left, load4(above + i)));
        store4(out + i, left);
    }
}

#if defined(__SSE2__)
// The predictor on four 16-bit lanes at once: of left, above and above-left, the one nearest
// to left + above - above-left, ties going to left, then above.
void paeth(const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    auto widen = [&](const uint8_t* p) {
        // Sixteen bits a channel, as the differences below reach from -510 to 510.
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(load4(p))), zero);
    };
    auto magnitude = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    __m128i a = zero, c = zero;
    for (size_t i = 0; i < bytes; i += n) {
        const __m128i b = widen(above + i);
        // With p = a + b - c, p - a is b - c, p - b is a - c, and p - c is their sum.
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = magnitude(bc), pb = magnitude(ac), pc = magnitude(_mm_add_epi16(bc, ac));
        const __m128i least = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
        const __m128i takeA = _mm_cmpeq_epi16(pa, least), takeB = _mm_cmpeq_epi16(pb, least);
        __m128i predicted = _mm_or_si128(_mm_and_si128(takeB, b), _mm_andnot_si128(takeB, c));
        predicted = _mm_or_si128(_mm_and_si128(takeA, a), _mm_andnot_si128(takeA, predicted));
        // The mask wraps the sum to a byte: 200 + 100 gives 44. Without it the pack below would
        // clamp to 255.
        a = _mm_and_si128(_mm_add_epi16(predicted, widen(in + i)), _mm_set1_epi16(0xff));
        store4(out + i, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(a, zero))));
        c = b;
    }
}
#else
void paeth(const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes, size_t n) {
    for (size_t i = 0; i < bytes; ++i) {
        const int a = i >= n ? out[i - n] : 0, b = above[i], c = i >= n ? above[i - n] : 0;
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        // For a = 10, b = 20, c = 15 the distances are 5, 5 and 0, so c is taken.
        const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        out[i] = static_cast<uint8_t>(in[i] + predicted);
    }
}
#endif

}  // namespace

bool unfilterRow(int filter, const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes, int pixelBytes) {
    const size_t n = static_cast<size_t>(pixelBytes);
    switch (filter) {
        case 0:
            std::memcpy(out, in, bytes);
            return true;
        case 1:
            sub(in, out, bytes, n);
            return true;
        case 2:
            for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(in[i] + above[i]);
            return true;
        case 3:
            average(in, above, out, bytes, n);
            return true;
        case 4:
            paeth(in, above, out, bytes, n);
            return true;
        default:
            return false;
    }
}

}  // namespace engine::png
