#pragma once
// Uniform random integers from one seedable generator, so that the same seed and the same
// input give the same run.

#include <cstdint>

namespace engine {

void setRandomSeed(uint64_t seed);
// Uniform integer in [min, max], both inclusive.
int randomInt(int min, int max);

}  // namespace engine
