// Number text conversions of the reader and the writer: the common cases in a few exact
// machine operations, everything else through the standard library.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace json98::numbers {

namespace detail {

// Powers of ten as the nearest doubles; exact up to 10^22.
inline constexpr double kPowers[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16,
    1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33,
    1e34, 1e35, 1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44, 1e45, 1e46, 1e47, 1e48, 1e49, 1e50,
    1e51, 1e52, 1e53, 1e54, 1e55, 1e56, 1e57, 1e58, 1e59, 1e60, 1e61, 1e62, 1e63, 1e64,
};
inline constexpr double kInversePowers[] = {
    1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,  1e-10, 1e-11, 1e-12,
    1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22, 1e-23, 1e-24, 1e-25,
    1e-26, 1e-27, 1e-28, 1e-29, 1e-30, 1e-31, 1e-32, 1e-33, 1e-34, 1e-35, 1e-36, 1e-37, 1e-38,
    1e-39, 1e-40, 1e-41, 1e-42, 1e-43, 1e-44, 1e-45, 1e-46, 1e-47, 1e-48, 1e-49, 1e-50, 1e-51,
    1e-52, 1e-53, 1e-54, 1e-55, 1e-56, 1e-57, 1e-58, 1e-59, 1e-60, 1e-61, 1e-62, 1e-63, 1e-64,
};
inline constexpr int kMaxPower = 64;

// The bits of a double's significand below those a float keeps.
inline constexpr int kDroppedBits = 52 - 23;

}  // namespace detail

// The float nearest to digits * 10^exponent (sign applied), when that can be had exactly
// without the general conversion: false when the caller must use it instead. digits is
// below 10^19 and not zero. Inline: the reader calls it for every real number.
inline bool decimal_to_float(bool negative, std::uint64_t digits, int exponent, float& out) {
    if (exponent < -detail::kMaxPower || exponent > detail::kMaxPower) return false;
    // Three roundings at most (the digits, the power, the product), each within half a unit
    // in the last place of a double: the result is within three units of the exact value.
    const double x =
        static_cast<double>(digits) * (exponent < 0 ? detail::kInversePowers[-exponent] : detail::kPowers[exponent]);
    // Subnormal and out-of-range results keep the general conversion's rules.
    if (!(x >= static_cast<double>(FLT_MIN) && x <= static_cast<double>(FLT_MAX))) return false;
    // The float is the nearest one to x, and also to the exact value unless a point halfway
    // between two floats lies within the error: then the general conversion decides.
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const std::int64_t dropped = static_cast<std::int64_t>(bits & ((std::uint64_t{1} << detail::kDroppedBits) - 1));
    const std::int64_t halfway = std::int64_t{1} << (detail::kDroppedBits - 1);
    if (dropped - halfway <= 8 && halfway - dropped <= 8) return false;
    const float f = static_cast<float>(x);
    out = negative ? -f : f;
    return true;
}

// Writes a finite float in fixed notation with six decimals, as "%f" prints it (ties to
// even on the exact binary value), and returns the end. Needs 60 bytes of room at most.
char* write_fixed6(float value, char* out);

// Writes an integer in decimal and returns the end; needs 11 bytes of room.
char* write_int(int value, char* out);

}  // namespace json98::numbers
