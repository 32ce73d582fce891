#pragma once
// Text to floating-point numbers and back, with the results of the standard's <charconv> on
// every build. Where the standard library has floating-point from_chars and to_chars they are
// used as they are (the quick path); where it lacks them (the web build's library), a portable
// path gives the same values and the same bytes from the C library's correctly rounded strtod,
// strtof and printf, which the C locale of every program here makes locale-free.
//
// The portable functions are always built, so that the tests compare them with the standard's
// own wherever both exist.

#include <charconv>

namespace engine {

// libstdc++ and others announce floating-point <charconv> with this macro; libc++ 13 has only
// the integer conversions and leaves it undefined.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define ENGINE_HAS_FLOAT_CHARCONV 1
#else
#define ENGINE_HAS_FLOAT_CHARCONV 0
#endif

// As std::from_chars(first, last, value) in the general format: an optional '-', then digits
// with an optional '.' and exponent, or "inf", "infinity", "nan", "nan(...)" in any case. On
// out of range (the nearest value is infinite, or zero from digits that are not all zeros) or
// no number, value is left as it was. (Declared here for the portable build; the quick path is
// defined inline below.)
#if !ENGINE_HAS_FLOAT_CHARCONV
std::from_chars_result readRealText(const char* first, const char* last, double& value);
std::from_chars_result readRealText(const char* first, const char* last, float& value);
// As std::to_chars(first, last, value): the fewest characters that read back as value.
std::to_chars_result writeShortest(char* first, char* last, double value);
// As std::to_chars(first, last, value, std::chars_format::fixed, decimals).
std::to_chars_result writeFixed(char* first, char* last, double value, int decimals);
#endif

// The portable path, whatever the library has.
namespace portable {
std::from_chars_result readRealText(const char* first, const char* last, double& value);
std::from_chars_result readRealText(const char* first, const char* last, float& value);
std::to_chars_result writeShortest(char* first, char* last, double value);
std::to_chars_result writeFixed(char* first, char* last, double value, int decimals);
}  // namespace portable

#if ENGINE_HAS_FLOAT_CHARCONV
// The quick path, inline, so that a reader of numbers costs what from_chars costs.
inline std::from_chars_result readRealText(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
inline std::from_chars_result readRealText(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
inline std::to_chars_result writeShortest(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
inline std::to_chars_result writeFixed(char* first, char* last, double value, int decimals) {
    return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
}
#endif

}  // namespace engine
