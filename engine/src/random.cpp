/*
 * Draws integers, both bounds included, from one shared generator whose fixed starting seed makes
 * unseeded runs repeat the same sequence.
 */
#include "engine/random.h"

#include <random>

namespace engine {

namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 gen(5489u);
    return gen;
}
}  // namespace

void setRandomSeed(uint64_t seed) {
    generator().seed(seed);
}

int randomInt(int min, int max) {
    // The distribution requires min <= max, so (6, 1) draws from 1 to 6.
    if (max < min) std::swap(min, max);
    return std::uniform_int_distribution<int>(min, max)(generator());
}

}  // namespace engine
