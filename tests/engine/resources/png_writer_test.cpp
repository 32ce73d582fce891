// Pictures written as PNG read back pixel for pixel (alpha included), and a file that cannot
// be written is a clear error.

#include "png_writer.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <random>

#include "engine/assets.h"
#include "engine/texture.h"
#include "engine/worker_threads.h"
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

// A program allowed fewer cores than the machine has (taskset, a container's share) writes
// in as many bands, one a thread, as it may run at once, and the picture is the same.
// Not in the web build, which has no cores to choose and no threads: one band.
#if !defined(__EMSCRIPTEN__)
TEST(PngWriter, BandsFollowTheCoresTheProgramMayUse) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) cpus.push_back(c);
    const testsupport::TempDir dir("png-bands");
    std::mt19937 rng(5);
    Image img(200, 720);
    for (auto& b : img.rgba) b = static_cast<uint8_t>(rng());
    for (size_t allowed : {size_t{1}, size_t{2}, cpus.size()}) {
        if (allowed > cpus.size()) continue;
        SCOPED_TRACE(std::to_string(allowed) + " cores");
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < allowed; ++i) CPU_SET(cpus[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);  // this thread; what it starts inherits it
        EXPECT_EQ(engine::usableCores(), static_cast<int>(allowed));
        EXPECT_EQ(engine::pngBands(720), std::min<int>(static_cast<int>(allowed), 8));
        EXPECT_EQ(engine::pngBands(100), 1) << "one band per 64 rows";
        img.savePng(dir / "shot.png");
        EXPECT_EQ(Image::loadFile(dir / "shot.png").rgba, img.rgba);
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    }
}
#endif

TEST(PngWriter, UnwritableFileIsAnAssetError) {
    const Image img(2, 2, {1, 2, 3, 255});
    EXPECT_THROW(img.savePng("/nonexistent-folder/shot.png"), engine::AssetError);
    EXPECT_THROW(Image().savePng((fs::temp_directory_path() / "kavaroo-empty.png").string()), engine::AssetError);
}

}  // namespace
