// Pictures written as PNG read back pixel for pixel (alpha included), and a file that cannot
// be written is a clear error.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/assets.h"
#include "engine/texture.h"
#include "temp_dir.h"

namespace {

using engine::Image;
namespace fs = std::filesystem;

TEST(PngWriter, PicturesReadBackUnchanged) {
    const testsupport::TempDir dir("png");
    std::mt19937 rng(11);
    struct Case {
        int w, h;
        bool flat;  // one colour, as overlays are: long runs for the compressor
    };
    for (const Case c :
         {Case{1, 1, false}, Case{3, 2, false}, Case{1280, 7, false}, Case{300, 300, false}, Case{640, 360, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Image img(c.w, c.h, {10, 20, 30, 40});
        if (!c.flat)
            for (auto& b : img.rgba) b = static_cast<uint8_t>(rng());
        const std::string file = dir / "shot.png";
        img.savePng(file);
        const Image back = Image::loadFile(file);
        ASSERT_EQ(back.width, c.w);
        ASSERT_EQ(back.height, c.h);
        EXPECT_EQ(back.rgba, img.rgba);
    }
}

TEST(PngWriter, UnwritableFileIsAnAssetError) {
    const Image img(2, 2, {1, 2, 3, 255});
    EXPECT_THROW(img.savePng("/nonexistent-folder/shot.png"), engine::AssetError);
    EXPECT_THROW(Image().savePng((fs::temp_directory_path() / "kavaroo-empty.png").string()), engine::AssetError);
}

}  // namespace
