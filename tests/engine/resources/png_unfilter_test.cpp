// Undoing PNG's row filters: the vector paths (SSE2 on x86-64, NEON on ARM64) rebuild every
// row bit for bit as the one-byte-at-a-time path does, for every filter, row length and
// alignment, in place or not, and on bytes that make the Paeth predictor's ties common.

#include "png_unfilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

namespace png = engine::png;

// Rows of random bytes: from all 256 values, or from a few close ones, so that the three
// distances of the Paeth predictor are often equal and its tie rules are what decides.
std::vector<uint8_t> randomBytes(std::mt19937& rng, size_t n, bool fewValues) {
    static constexpr uint8_t kFew[] = {0, 1, 2, 3, 127, 128, 254, 255};
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = fewValues ? kFew[rng() % 8] : static_cast<uint8_t>(rng());
    return v;
}

// The row lengths (in pixels) against the vector width: none, short, around 4, 8 and 16
// pixels, and long.
constexpr size_t kPixels[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 100};

TEST(PngUnfilter, EveryFilterMatchesThePortablePathForEveryLengthAndStart) {
    std::mt19937 rng(23);
    for (bool fewValues : {false, true})
        for (size_t pixels : kPixels)
            for (size_t offset : {0, 1, 2, 3})  // where the rows start against a 4-byte boundary
                for (int filter = 0; filter <= 4; ++filter)
                    for (bool inPlace : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << "filter " << filter << ", " << pixels << " pixels, offset " << offset
                                     << (inPlace ? ", in place" : "") << (fewValues ? ", few values" : ""));
                        const size_t bytes = 4 * pixels;
                        const std::vector<uint8_t> in = randomBytes(rng, bytes + offset, fewValues);
                        const std::vector<uint8_t> above = randomBytes(rng, bytes + offset, fewValues);
                        std::vector<uint8_t> fast(bytes + offset, 0xAA), slow(bytes + offset, 0x55);
                        if (inPlace) fast = in, slow = in;
                        const uint8_t* source = inPlace ? fast.data() + offset : in.data() + offset;
                        ASSERT_TRUE(
                            png::unfilterRow(filter, source, above.data() + offset, fast.data() + offset, bytes));
                        source = inPlace ? slow.data() + offset : in.data() + offset;
                        ASSERT_TRUE(png::portable::unfilterRow(filter, source, above.data() + offset,
                                                               slow.data() + offset, bytes));
                        ASSERT_EQ(std::vector<uint8_t>(fast.begin() + offset, fast.end()),
                                  std::vector<uint8_t>(slow.begin() + offset, slow.end()));
                    }
}

TEST(PngUnfilter, APaethPairMatchesTwoPortableRows) {
    std::mt19937 rng(24);
    for (bool fewValues : {false, true})
        for (size_t pixels : kPixels)
            for (size_t offset : {0, 1, 3})
                for (bool inPlace : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << pixels << " pixels, offset " << offset << (inPlace ? ", in place" : "")
                                 << (fewValues ? ", few values" : ""));
                    const size_t bytes = 4 * pixels;
                    const std::vector<uint8_t> in0 = randomBytes(rng, bytes + offset, fewValues),
                                               in1 = randomBytes(rng, bytes + offset, fewValues),
                                               above = randomBytes(rng, bytes + offset, fewValues);
                    auto rebuild = [&](auto unfilterPair) {
                        std::vector<uint8_t> out0(bytes + offset, 0xAA), out1(bytes + offset, 0xAA);
                        if (inPlace) out0 = in0, out1 = in1;
                        unfilterPair(inPlace ? out0.data() + offset : in0.data() + offset,
                                     inPlace ? out1.data() + offset : in1.data() + offset, above.data() + offset,
                                     out0.data() + offset, out1.data() + offset, bytes);
                        return std::make_pair(out0, out1);
                    };
                    const auto fast = rebuild(png::unfilterPaethPair);
                    const auto slow = rebuild(png::portable::unfilterPaethPair);
                    ASSERT_EQ(fast.first, slow.first) << "first row";
                    ASSERT_EQ(fast.second, slow.second) << "second row";
                    // The pair is the single-row filter twice, the second row predicted from the first.
                    std::vector<uint8_t> row0(bytes), row1(bytes);
                    png::portable::unfilterRow(4, in0.data() + offset, above.data() + offset, row0.data(), bytes);
                    png::portable::unfilterRow(4, in1.data() + offset, row0.data(), row1.data(), bytes);
                    EXPECT_EQ(std::vector<uint8_t>(slow.first.begin() + offset, slow.first.end()), row0);
                    EXPECT_EQ(std::vector<uint8_t>(slow.second.begin() + offset, slow.second.end()), row1);
                }
}

TEST(PngUnfilter, AFilterTypeThatDoesNotExistIsRefusedByBothPaths) {
    uint8_t row[8] = {}, above[8] = {};
    for (int filter : {-1, 5, 255}) {
        EXPECT_FALSE(png::unfilterRow(filter, row, above, row, sizeof row)) << filter;
        EXPECT_FALSE(png::portable::unfilterRow(filter, row, above, row, sizeof row)) << filter;
    }
}

// The predictor's rules on hand-picked pixels: nearest of left, above and above-left to
// left + above - above-left, ties to left, then to above.
TEST(PngUnfilter, PaethPicksTheNearestNeighbourWithItsTieRules) {
    const struct {
        uint8_t left, above, aboveLeft, expected;
        const char* rule;
    } cases[] = {
        {10, 20, 10, 20, "left equals above-left: above is nearest"},
        {20, 10, 10, 20, "above equals above-left: left is nearest"},
        {0, 255, 128, 128, "above-left is nearest"},
        {60, 120, 100, 60, "left and above-left tie: left"},
        {120, 60, 100, 60, "above and above-left tie: above"},
        {10, 10, 200, 10, "left equals above, far from above-left: left"},
        {7, 7, 7, 7, "all equal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const uint8_t above[8] = {c.aboveLeft, c.aboveLeft, c.aboveLeft, c.aboveLeft,
                                  c.above,     c.above,     c.above,     c.above};
        // Pixel 0 has nothing to its left: predicted as its above (aboveLeft), filtered so
        // that it rebuilds as `left`. Pixel 1 is filtered as zeros: it rebuilds as its prediction.
        const uint8_t first = static_cast<uint8_t>(c.left - c.aboveLeft);
        const uint8_t in[8] = {first, first, first, first, 0, 0, 0, 0};
        uint8_t fast[8], slow[8];
        png::unfilterRow(4, in, above, fast, 8);
        png::portable::unfilterRow(4, in, above, slow, 8);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(fast[i], c.left) << i;
            EXPECT_EQ(fast[4 + i], c.expected) << i;
            EXPECT_EQ(slow[4 + i], c.expected) << i;
        }
    }
}

}  // namespace
