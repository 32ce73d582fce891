/*
 * Reads numbers strictly from text, giving nullopt instead of a partial or out-of-range value. The
 * public readers share one helper that trims blanks, drops a leading plus and demands that the
 * whole text is used; each then adds its own range check. The reader of a leading number alone
 * allows text after it.
 */
#include "engine/number_reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/number_text.h"

namespace engine {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// from_chars takes no '+'; writers of our formats sometimes put one. A sign after it is not
// a number.
std::string_view withoutPlus(std::string_view s) {
    if (s.size() >= 2 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    return s;
}

template <typename T>
std::optional<T> readWhole(std::string_view text) {
    std::string_view s = withoutPlus(trimmed(text));
    T value{};
    std::from_chars_result read;
    if constexpr (std::is_floating_point_v<T>) {
        read = readRealText(s.data(), s.data() + s.size(), value);
    } else {
        read = std::from_chars(s.data(), s.data() + s.size(), value);
    }
    auto [end, ec] = read;
    // The end test refuses "12x", where reading stops after 12. Blank text is refused as well.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<int64_t> readInteger(std::string_view text, int64_t min, int64_t max) {
    std::optional<int64_t> v = readWhole<int64_t>(text);
    if (!v || *v < min || *v > max) return std::nullopt;
    return v;
}

std::optional<uint64_t> readUnsigned(std::string_view text, uint64_t max) {
    std::optional<uint64_t> v = readWhole<uint64_t>(text);
    if (!v || *v > max) return std::nullopt;
    return v;
}

std::optional<double> readReal(std::string_view text) {
    std::optional<double> v = readWhole<double>(text);
    // The parser accepts "inf" and "nan" as numbers; they are turned away here.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<float> readFloat(std::string_view text) {
    std::optional<double> v = readReal(text);
    // Checked before the cast, since a double such as 1e39 does not fit a float.
    if (!v || std::fabs(*v) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(*v);
}

// For "2em" the value is 2 and rest is "em", as an exponent needs a digit. On failure rest is left
// as it was.
std::optional<double> readLeadingReal(std::string_view text, std::string_view& rest) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    std::string_view s = withoutPlus(text);
    double value = 0;
    auto [end, ec] = readRealText(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    rest = s.substr(static_cast<size_t>(end - s.data()));
    return value;
}

}  // namespace engine
