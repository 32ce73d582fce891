#pragma once
// The one reader of numbers written in files and on command lines (maps, property lists,
// sheets, settings, input scripts, options). It is strict and the same everywhere: the whole
// text must be the number, blanks (space, tab, CR, LF) around it allowed, a leading '+'
// allowed; no locale, no hexadecimal, no inf or nan; out of range is an error, never a wrap.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace engine {

// A whole number in [min, max]; nullopt otherwise (fractions and exponents included).
std::optional<int64_t> readInteger(std::string_view text, int64_t min = std::numeric_limits<int64_t>::min(),
                                   int64_t max = std::numeric_limits<int64_t>::max());
// A whole number in [0, max]; a minus sign is refused rather than wrapped.
std::optional<uint64_t> readUnsigned(std::string_view text, uint64_t max = std::numeric_limits<uint64_t>::max());
// A finite decimal number ("3", "-1.5", "2e-3").
std::optional<double> readReal(std::string_view text);
// A finite decimal number that is finite as a float too (positions, sizes).
std::optional<float> readFloat(std::string_view text);
// The finite number at the start of `text` (blanks before it skipped), for lists of numbers
// ("{{1,2},{3,4}}", "0,0 5,-3"); `rest` is what follows it.
std::optional<double> readLeadingReal(std::string_view text, std::string_view& rest);

}  // namespace engine
