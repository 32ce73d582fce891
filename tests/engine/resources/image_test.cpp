// Image::forceOpaque: every pixel's alpha becomes 255 and nothing else changes, for pictures of
// an even and an odd number of pixels (the last pixel of an odd picture is set on its own).

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/texture.h"

namespace {

TEST(ImageTest, ForceOpaqueSetsEveryAlphaAndKeepsTheColours) {
    std::mt19937 rng(3);
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {5, 3}, {4, 4}, {7, 2}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        engine::Image image(w, h, engine::Color4B{0, 0, 0, 0});
        for (uint8_t& b : image.rgba) b = static_cast<uint8_t>(rng());
        const std::vector<uint8_t> before = image.rgba;
        image.forceOpaque();
        ASSERT_EQ(image.rgba.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(image.rgba[i], i % 4 == 3 ? 255 : before[i]) << "byte " << i;
    }
}

}  // namespace
