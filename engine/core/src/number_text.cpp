#include "engine/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace engine {

namespace portable {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether [p, last) starts with `word` in any case.
bool startsWithWord(const char* p, const char* last, const char* word) {
    for (; *word; ++p, ++word) {
        if (p == last || lower(*p) != *word) return false;
    }
    return true;
}

// Where the decimal number at p ends (p itself when there is none), and whether any of its
// digits before the exponent is not zero.
const char* decimalEnd(const char* p, const char* last, bool& nonZero) {
    const char* digitsStart = p;
    nonZero = false;
    size_t digits = 0;
    for (; p != last && isDigit(*p); ++p, ++digits) nonZero |= *p != '0';
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && isDigit(*p); ++p, ++digits) nonZero |= *p != '0';
    }
    if (digits == 0) return digitsStart;
    // An exponent counts only with a digit in it: "1e" and "1e+" are the number 1.
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e != last && (*e == '+' || *e == '-')) ++e;
        if (e != last && isDigit(*e)) {
            while (e != last && isDigit(*e)) ++e;
            p = e;
        }
    }
    return p;
}

template <typename T>
std::from_chars_result readReal(const char* first, const char* last, T& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    if (startsWithWord(p, last, "inf")) {
        p += startsWithWord(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return {p, std::errc()};
    }
    if (startsWithWord(p, last, "nan")) {
        p += 3;
        // "nan(chars)": letters, digits and '_' between the brackets, else only "nan" is read.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isDigit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
        return {p, std::errc()};
    }
    bool nonZero = false;
    const char* end = decimalEnd(p, last, nonZero);
    if (end == p) return {first, std::errc::invalid_argument};
    // strtod needs the text to end: copy exactly the number, sign included.
    const std::string text(first, end);
    T parsed;
    if constexpr (std::is_same_v<T, float>) {
        parsed = std::strtof(text.c_str(), nullptr);
    } else {
        parsed = std::strtod(text.c_str(), nullptr);
    }
    if (std::isinf(parsed) || (parsed == 0 && nonZero)) return {end, std::errc::result_out_of_range};
    value = parsed;
    return {end, std::errc()};
}

std::to_chars_result put(char* first, char* last, const char* text, size_t size) {
    if (static_cast<size_t>(last - first) < size) return {last, std::errc::value_too_large};
    std::memcpy(first, text, size);
    return {first + size, std::errc()};
}

// The significant digits of a positive finite value as printf's "%.*e" gives them rounded to
// `count` digits, with the power of ten of the first one.
struct Digits {
    std::string digits;
    int exponent = 0;
};
Digits roundedDigits(double positive, int count) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", count - 1, positive);
    Digits d;
    const char* p = buf;
    for (; *p != 'e'; ++p) {
        if (isDigit(*p)) d.digits += *p;
    }
    d.exponent = std::atoi(p + 1);
    return d;
}

double valueOf(const Digits& d) {
    const std::string text = d.digits.substr(0, 1) + "." + d.digits.substr(1) + "e" + std::to_string(d.exponent);
    return std::strtod(text.c_str(), nullptr);
}

// The digits one unit of their last place up or down, carrying or borrowing into the exponent.
Digits stepped(Digits d, bool up) {
    std::string& s = d.digits;
    int i = static_cast<int>(s.size()) - 1;
    if (up) {
        for (; i >= 0 && s[static_cast<size_t>(i)] == '9'; --i) s[static_cast<size_t>(i)] = '0';
        if (i < 0) {
            s.insert(s.begin(), '1');
            s.pop_back();
            ++d.exponent;
        } else {
            ++s[static_cast<size_t>(i)];
        }
    } else {
        for (; i >= 0 && s[static_cast<size_t>(i)] == '0'; --i) s[static_cast<size_t>(i)] = '9';
        --s[static_cast<size_t>(i)];  // i >= 0: the first digit is never 0
        if (s[0] == '0') {            // 1.00eE down to 9.99e(E-1): as many digits, a finer place
            s.erase(s.begin());
            s.push_back('9');
            --d.exponent;
        }
    }
    return d;
}

// The fewest significant digits that read back as the value, the closest to it of those.
// For each count, the rounded digits are the closest; when they fall just outside the
// values that read back (the gaps either side of a power of two differ), the next ones on
// the value's other side may still fall inside, and are then the closest that do.
Digits shortestDigits(double positive) {
    for (int count = 1; count < 17; ++count) {
        const Digits rounded = roundedDigits(positive, count);
        const double back = valueOf(rounded);
        if (back == positive) return rounded;
        const Digits other = stepped(rounded, back < positive);
        if (valueOf(other) == positive) return other;
    }
    return roundedDigits(positive, 17);  // 17 digits always read back
}

}  // namespace

std::from_chars_result readRealText(const char* first, const char* last, double& value) {
    return readReal(first, last, value);
}

std::from_chars_result readRealText(const char* first, const char* last, float& value) {
    return readReal(first, last, value);
}

std::to_chars_result writeShortest(char* first, char* last, double value) {
    if (std::isnan(value)) return std::signbit(value) ? put(first, last, "-nan", 4) : put(first, last, "nan", 3);
    if (std::isinf(value)) return value < 0 ? put(first, last, "-inf", 4) : put(first, last, "inf", 3);
    std::string out = std::signbit(value) ? "-" : "";
    if (value == 0) {
        out += "0";
        return put(first, last, out.data(), out.size());
    }
    Digits d = shortestDigits(std::fabs(value));
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    const int count = static_cast<int>(d.digits.size());
    const int e = d.exponent;
    // Scientific: d[.ddd]e±XX, at least two exponent digits.
    std::string scientific = d.digits.substr(0, 1);
    if (count > 1) scientific += "." + d.digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    scientific += exponent;
    // Fixed, the same length or shorter wins. A whole number longer than its digits is written
    // with its exact digits rather than zeros: as long, and nearer the value.
    std::string fixed;
    if (e < 0) {
        fixed = "0." + std::string(static_cast<size_t>(-e - 1), '0') + d.digits;
    } else if (count <= e + 1) {
        fixed.assign(static_cast<size_t>(e + 1), '0');
    } else {
        fixed = d.digits.substr(0, static_cast<size_t>(e) + 1) + "." + d.digits.substr(static_cast<size_t>(e) + 1);
    }
    if (fixed.size() <= scientific.size()) {
        if (e >= 0 && count <= e + 1) {
            char whole[32];
            const int size = std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
            fixed.assign(whole, static_cast<size_t>(size));
        }
        out += fixed;
    } else {
        out += scientific;
    }
    return put(first, last, out.data(), out.size());
}

std::to_chars_result writeFixed(char* first, char* last, double value, int decimals) {
    // %f of the largest double with its decimals: 309 digits, the sign, the point, the decimals.
    std::string buf(static_cast<size_t>(320 + (decimals > 0 ? decimals : 0)), '\0');
    const int size = std::snprintf(buf.data(), buf.size(), "%.*f", decimals, value);
    return put(first, last, buf.data(), static_cast<size_t>(size));
}

}  // namespace portable

#if !ENGINE_HAS_FLOAT_CHARCONV
std::from_chars_result readRealText(const char* first, const char* last, double& value) {
    return portable::readRealText(first, last, value);
}
std::from_chars_result readRealText(const char* first, const char* last, float& value) {
    return portable::readRealText(first, last, value);
}
std::to_chars_result writeShortest(char* first, char* last, double value) {
    return portable::writeShortest(first, last, value);
}
std::to_chars_result writeFixed(char* first, char* last, double value, int decimals) {
    return portable::writeFixed(first, last, value, decimals);
}
#endif

}  // namespace engine
