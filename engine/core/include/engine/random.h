#pragma once
// Uniform random integers from one seedable generator, so that the same seed and the same
// input give the same run, on every build: the generator (64-bit Mersenne twister) and the
// way a draw becomes a number in a range are both fixed here, not left to the standard
// library, whose distributions differ from one library to the next.

#include <cstdint>

namespace engine {

void setRandomSeed(uint64_t seed);
// Uniform integer in [min, max], both inclusive (swapped when max < min).
int randomInt(int min, int max);

// A uniform number in [0, range) from a source of uniform 64-bit draws, range >= 1.
// Multiply and shift: the draw x maps to the high word of x * range. The 2^64 mod range
// products whose low word falls below that remainder would make some numbers come up once
// more than others, so such a draw is thrown away and another taken. The same draws always
// give the same number, whatever the compiler or library.
template <typename Draw>
uint64_t uniformBelow(uint64_t range, Draw&& draw);

namespace detail {
// The 128-bit product of a and b as its high and low 64-bit words.
struct Product128 {
    uint64_t high, low;
};
constexpr Product128 multiply128(uint64_t a, uint64_t b) {
    const uint64_t aLow = a & 0xffffffffu, aHigh = a >> 32, bLow = b & 0xffffffffu, bHigh = b >> 32;
    const uint64_t lowLow = aLow * bLow, highLow = aHigh * bLow, lowHigh = aLow * bHigh, highHigh = aHigh * bHigh;
    const uint64_t middle = (lowLow >> 32) + (highLow & 0xffffffffu) + (lowHigh & 0xffffffffu);
    return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32), (middle << 32) | (lowLow & 0xffffffffu)};
}
}  // namespace detail

template <typename Draw>
uint64_t uniformBelow(uint64_t range, Draw&& draw) {
    detail::Product128 product = detail::multiply128(draw(), range);
    if (product.low < range) {
        const uint64_t threshold = (0 - range) % range;  // 2^64 mod range
        while (product.low < threshold) product = detail::multiply128(draw(), range);
    }
    return product.high;
}

}  // namespace engine
