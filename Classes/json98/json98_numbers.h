// Number text conversions of the reader and the writer: the common cases in a few exact
// machine operations, everything else through the standard library.
#pragma once

#include <cstdint>

namespace json98::numbers {

// The float nearest to digits * 10^exponent (sign applied), when that can be had exactly
// without the general conversion: false when the caller must use it instead. digits is
// below 10^19 and not zero.
bool decimal_to_float(bool negative, std::uint64_t digits, int exponent, float& out);

// Writes a finite float in fixed notation with six decimals, as "%f" prints it (ties to
// even on the exact binary value), and returns the end. Needs 60 bytes of room at most.
char* write_fixed6(float value, char* out);

// Writes an integer in decimal and returns the end; needs 11 bytes of room.
char* write_int(int value, char* out);

}  // namespace json98::numbers
