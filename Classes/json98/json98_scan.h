// The escapes of JSON strings, and finding the bytes of a string that need attention,
// sixteen at a time where the machine allows it (SSE2 or NEON). Text is mostly plain bytes, so both the
// reader and the writer skip runs of them in one step instead of testing byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace json98::scan {

// True for a quote, a backslash, a control byte and, when Lead is set, the first byte of
// the UTF-8 forms of U+2028 and U+2029 (0xE2).
template <bool Lead>
inline bool special(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\' || (Lead && c == 0xE2);
}

// The escapes of a backslash and one letter, both ways: the byte each letter stands for.
// The reader also takes "\/" for a slash, which the writer leaves as it is.
struct ShortEscape {
    char byte;
    char letter;
};
inline constexpr ShortEscape kShortEscapes[] = {
    {'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}, {'"', '"'}, {'\\', '\\'},
};

// The letter that escapes a byte, or 0 when it has none.
inline char letter_for(char byte) {
    for (const ShortEscape& e : kShortEscapes)
        if (e.byte == byte) return e.letter;
    return 0;
}

// The byte an escape letter stands for, or 0 when it is no escape letter.
inline char byte_for(char letter) {
    for (const ShortEscape& e : kShortEscapes)
        if (e.letter == letter) return e.byte;
    return letter == '/' ? '/' : 0;
}

// The first byte in [p, end) that is special (see above), or end, one byte at a time: the
// tail of next_special and the reference its vector paths are held to.
template <bool Lead>
inline const char* next_special_bytewise(const char* p, const char* end) {
    while (p != end && !special<Lead>(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// The first byte in [p, end) that is special (see above), or end.
template <bool Lead>
inline const char* next_special(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i below_space = _mm_set1_epi8(0x1F);
    const __m128i lead = _mm_set1_epi8(static_cast<char>(0xE2));
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Unsigned "below 0x20": the byte equals its minimum with 0x1F.
        __m128i hit = _mm_cmpeq_epi8(_mm_min_epu8(bytes, below_space), bytes);
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, quote));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, backslash));
        if (Lead) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, lead));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#elif defined(__ARM_NEON)
    const uint8x16_t quote = vdupq_n_u8('"');
    const uint8x16_t backslash = vdupq_n_u8('\\');
    const uint8x16_t space = vdupq_n_u8(0x20);
    const uint8x16_t lead = vdupq_n_u8(0xE2);
    while (end - p >= 16) {
        const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const uint8_t*>(p));
        uint8x16_t hit = vcltq_u8(bytes, space);
        hit = vorrq_u8(hit, vceqq_u8(bytes, quote));
        hit = vorrq_u8(hit, vceqq_u8(bytes, backslash));
        if (Lead) hit = vorrq_u8(hit, vceqq_u8(bytes, lead));
        // NEON has no byte mask: shifting each 16-bit pair right by four and narrowing it
        // keeps four bits of every byte, byte i at bits 4i to 4i + 3 of one 64-bit word.
        const uint64_t mask = vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(hit), 4)), 0);
        if (mask != 0) return p + (__builtin_ctzll(mask) >> 2);
        p += 16;
    }
#endif
    return next_special_bytewise<Lead>(p, end);
}

inline bool is_space(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The first byte in [p, end) that is no JSON white space, or end. Compact text has none
// between tokens, so one byte is looked at; the indentation of text written for people
// goes sixteen bytes at a time.
inline const char* skip_space(const char* p, const char* end) {
    if (p == end || !is_space(*p)) return p;
    ++p;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i carriage = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, newline));
        blank = _mm_or_si128(blank, _mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, carriage)));
        const unsigned mask = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFF;
        if (mask != 0) return p + __builtin_ctz(mask);
        p += 16;
    }
#endif
    while (p != end && is_space(*p)) ++p;
    return p;
}

}  // namespace json98::scan
