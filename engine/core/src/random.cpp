#include "engine/random.h"

#include <random>
#include <utility>

namespace engine {

namespace {
// The standard fixes the twister's output for a seed exactly; only its distributions vary.
std::mt19937_64& generator() {
    static std::mt19937_64 gen(5489u);
    return gen;
}
}  // namespace

void setRandomSeed(uint64_t seed) {
    generator().seed(seed);
}

int randomInt(int min, int max) {
    if (max < min) std::swap(min, max);
    // At most 2^32 numbers, so the offset from min always fits an int's range.
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
    const uint64_t offset = uniformBelow(range, [] { return generator()(); });
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

}  // namespace engine
