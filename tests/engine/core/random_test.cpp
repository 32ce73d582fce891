// Random draws: a seed gives the same numbers on every build, and a range is drawn without bias.

#include "engine/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

using namespace engine;

namespace {

struct Draw {
    int min, max, expected;
};

// The numbers that seed 11 gives, in this order. A chunk of the level is picked from [1, 3] or
// [2, 4], so these are the levels a "--seed" plays: the same on the desktop, the phone and the web.
TEST(Random, SeedGivesTheSameDrawsOnEveryBuild) {
    const std::vector<Draw> draws = {
        {1, 3, 1},
        {1, 3, 3},
        {1, 3, 2},
        {1, 3, 3},
        {2, 4, 2},
        {2, 4, 2},
        {0, INT_MAX, 1920100187},
        {INT_MIN, INT_MAX, 731814083},
        {-5, 5, 0},
        {7, 7, 7},
        {4, 2, 2},  // the bounds either way round
        {-1000000, 1000000, -802790},
    };
    setRandomSeed(11);
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(randomInt(draws[i].min, draws[i].max), draws[i].expected) << "draw " << i;
    }
    // Seeding again starts the same sequence over.
    setRandomSeed(11);
    EXPECT_EQ(randomInt(1, 3), 1);
    EXPECT_EQ(randomInt(1, 3), 3);
}

// A source of draws that hands out a fixed list and counts what was taken.
struct ListedDraws {
    std::vector<uint64_t> values;
    size_t taken = 0;
    uint64_t operator()() { return values.at(taken++); }
};

// Each case: the range, the draws on offer, the number it must give and how many draws that takes.
TEST(Random, RangeDrawsOnlyRejectTheBiasedProducts) {
    struct Case {
        const char* name;
        uint64_t range;
        std::vector<uint64_t> draws;
        uint64_t expected;
        size_t taken;
    };
    const uint64_t top = UINT64_MAX;
    const std::vector<Case> cases = {
        {"lowest draw is the lowest number", 3, {1}, 0, 1},
        {"highest draw is the highest number", 3, {top}, 2, 1},
        // 2^64 mod 3 = 1: the product 0 * 3 has a low word below 1, so 0 is thrown away.
        {"zero is the one biased draw of 3", 3, {0, 0, uint64_t(1) << 63}, 1, 3},
        // (2^64 + 2) / 3 times 3 has the low word 2: small, but not below the threshold, so kept.
        {"a small low word above the threshold is kept", 3, {top / 3 + 1}, 1, 1},
        {"a range of one is always 0", 1, {top}, 0, 1},
        {"a whole int's range", uint64_t(1) << 32, {top}, (uint64_t(1) << 32) - 1, 1},
        // (2^64 - 1)^2 = 2^128 - 2^65 + 1: the high word takes every carry of the product.
        {"the widest range, carries of the product", top, {top}, top - 1, 1},
        // For 2^63 + 1 the threshold is 2^63 - 1: about half of all draws are thrown away, 2 and 4
        // among them (low words 2 and 4), while 3 (low word 2^63 + 3) is kept.
        {"a range that rejects half the draws", (uint64_t(1) << 63) + 1, {2, 4, 3}, 1, 3},
    };
    for (const Case& c : cases) {
        ListedDraws source{c.draws};
        EXPECT_EQ(uniformBelow(c.range, source), c.expected) << c.name;
        EXPECT_EQ(source.taken, c.taken) << c.name;
    }
}

// Where the standard library is the one the desktop has always been built with, its distribution
// gives the very numbers ours does, so the seeds of runs played before keep their levels.
// Only with the standard library the earlier desktop builds had.
#if defined(__GLIBCXX__)
TEST(Random, DesktopSeedsKeepTheirLevels) {
    std::mt19937_64 ranges(3);
    for (uint64_t seed : {0u, 1u, 7u, 11u, 5489u}) {
        std::mt19937_64 theirs(seed);
        setRandomSeed(seed);
        for (int i = 0; i < 500; ++i) {
            const int min = static_cast<int>(ranges() % 2001) - 1000;
            const int width = i % 3 == 0 ? 3 : static_cast<int>(ranges() % (i % 3 == 1 ? 10 : 1000000000));
            const int max = i % 50 == 0 ? INT_MAX : min + width;
            const int expected = std::uniform_int_distribution<int>(min, max)(theirs);
            ASSERT_EQ(randomInt(min, max), expected)
                << "seed " << seed << ", draw " << i << " in [" << min << ", " << max << "]";
        }
    }
}
#endif

}  // namespace
