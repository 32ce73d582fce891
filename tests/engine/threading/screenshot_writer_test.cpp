// Screenshots written on their own thread: each one handed over is on disk, with the pixels
// it had when handed over, by the time finish() returns; the files are announced in order,
// and a shot that cannot be written is reported once, as the synchronous write reports it.

#include "engine/screenshot_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/assets.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class ScreenshotWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kavaroo-shots-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(int i) const { return (dir / ("shot" + std::to_string(i) + ".png")).string(); }
    fs::path dir;
};

TEST_F(ScreenshotWriterTest, EveryShotIsWrittenWithThePixelsItHadAndAnnouncedInOrder) {
    std::vector<std::string> announced;
    auto announce = [&](const std::string& f) { announced.push_back(f); };
    Image picture(64, 32, {0, 0, 0, 255});
    {
        ScreenshotWriter writer(1);  // the run waits for room: no shot may be dropped
        for (int i = 0; i < 6; ++i) {
            picture.setPixel(i, 0, {200, 100, 50, 255});
            writer.write(picture, file(i));
            writer.report(announce);
        }
        writer.finish(announce);
        std::vector<std::string> expected;
        for (int i = 0; i < 6; ++i) expected.push_back(file(i));
        EXPECT_EQ(announced, expected);
    }
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Image back = Image::loadFile(file(i));
        EXPECT_EQ(back.pixel(i, 0).r, 200);
        if (i < 5) {
            EXPECT_EQ(back.pixel(i + 1, 0).r, 0) << "later changes must not reach an earlier shot";
        }
    }
}

TEST_F(ScreenshotWriterTest, AFailedWriteIsReportedOnceAsItsAssetError) {
    std::vector<std::string> announced;
    auto announce = [&](const std::string& f) { announced.push_back(f); };
    ScreenshotWriter writer;
    const Image picture(8, 8, {1, 2, 3, 255});
    writer.write(picture, file(0));
    writer.write(picture, "/dev/full");
    writer.write(picture, file(2));
    try {
        writer.finish(announce);
        ADD_FAILURE() << "the failed write was not reported";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/full: write failed"), std::string::npos) << e.what();
    }
    EXPECT_EQ(announced, std::vector<std::string>{file(0)});
    EXPECT_NO_THROW(writer.finish(announce));
    EXPECT_TRUE(fs::exists(file(2))) << "the shots after a failed one are still written";
}

TEST_F(ScreenshotWriterTest, ShotsStillWaitingAreWrittenWhenTheWriterEnds) {
    {
        ScreenshotWriter writer(4);
        for (int i = 0; i < 4; ++i) writer.write(Image(300, 200, {9, 9, 9, 255}), file(i));
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Image::loadFile(file(i)).width, 300);
}

}  // namespace
