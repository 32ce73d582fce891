// Number text conversions.
#include "json98/json98_numbers.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/number_text.h"

namespace json98::numbers {

namespace {

// "00" to "99", for writing two digits at a time.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Fills a buffer from its end, two digits at a time, then copies the result out: 12345 gives 45,
// 23 and a single 1. Zero gives one digit, and 20 places hold the largest 64-bit value.
char* write_unsigned(std::uint64_t value, char* out) {
    char buf[20];
    char* p = buf + sizeof buf;
    while (value >= 100) {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        p -= 2;
        std::memcpy(p, kPairs + pair, 2);
    }
    if (value >= 10) {
        p -= 2;
        std::memcpy(p, kPairs + value * 2, 2);
    } else {
        *--p = static_cast<char>('0' + value);
    }
    const std::size_t size = static_cast<std::size_t>(buf + sizeof buf - p);
    std::memcpy(out, p, size);
    return out + size;
}

}  // namespace

char* write_fixed6(float value, char* out) {
    // A float times 10^6 is exact in double precision (24 + 14 significant bits), so below
    // 2^53 the rounding to six decimals is plain integer arithmetic.
    const double scaled = std::fabs(static_cast<double>(value) * 1e6);
    // Written as a negation so that a NaN also takes this path.
    if (!(scaled < 9007199254740992.0)) {
        const auto res = engine::writeFixed(out, out + 60, static_cast<double>(value), 6);
        return res.ptr;
    }
    std::uint64_t units = static_cast<std::uint64_t>(scaled);
    const double rest = scaled - static_cast<double>(units);
    // Ties go to the even neighbour: 0.0078125 scales to 7812.5 and stays at 7812, while 0.0234375
    // scales to 23437.5 and becomes 23438.
    if (rest > 0.5 || (rest == 0.5 && (units & 1) != 0)) ++units;
    // The sign bit is tested, not value < 0, so negative zero keeps its minus as in "%f".
    if (std::signbit(value)) *out++ = '-';
    out = write_unsigned(units / 1000000, out);
    *out++ = '.';
    const unsigned fraction = static_cast<unsigned>(units % 1000000);
    // Three fixed pairs keep the leading zeros: 7812 is written as 00, 78, 12.
    std::memcpy(out, kPairs + (fraction / 10000) * 2, 2);
    std::memcpy(out + 2, kPairs + (fraction / 100 % 100) * 2, 2);
    std::memcpy(out + 4, kPairs + (fraction % 100) * 2, 2);
    return out + 6;
}

char* write_int(int value, char* out) {
    // Widened first because the smallest int has no positive counterpart in 32 bits.
    const std::int64_t wide = value;
    if (wide < 0) *out++ = '-';
    return write_unsigned(static_cast<std::uint64_t>(wide < 0 ? -wide : wide), out);
}

}  // namespace json98::numbers
