// Pictures decoded ahead on worker threads: a get() after prefetch() gives the same pixels as
// a load on the spot, the errors of a file come with its get(), and clearing the cache while
// decoders run is safe.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets.h"
#include "engine/texture.h"

using namespace engine;

namespace {

class TexturePrefetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::setRoot(KAVAROO_SOURCE_DIR "/tests/engine/fixtures");
        TextureCache::instance().clear();
    }
    void TearDown() override {
        TextureCache::instance().clear();
        Assets::setRoot(KAVAROO_ASSETS_DIR);
    }
};

const std::vector<std::string> kPictures = {"particles/spark.png", "tmx/grid-tiles.png"};

TEST_F(TexturePrefetchTest, PrefetchedPicturesMatchLoadsOnTheSpot) {
    std::vector<Image> direct;
    for (const std::string& name : kPictures) direct.push_back(Image::decode(Assets::readBytes(name), name));
    TextureCache::instance().prefetch(kPictures);
    TextureCache::instance().prefetch(kPictures);  // asking twice decodes once
    for (size_t i = 0; i < kPictures.size(); ++i) {
        SCOPED_TRACE(kPictures[i]);
        auto t = TextureCache::instance().get(kPictures[i]);
        EXPECT_EQ(t->width(), direct[i].width);
        EXPECT_EQ(t->image().rgba, direct[i].rgba);
        EXPECT_EQ(TextureCache::instance().get(kPictures[i]), t);
    }
}

TEST_F(TexturePrefetchTest, ErrorsComeWithTheGet) {
    TextureCache::instance().prefetch({"missing.png", "tmx/small.tmx"});  // no file; not a picture
    try {
        TextureCache::instance().get("missing.png");
        ADD_FAILURE() << "no error for a missing picture";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("file not found"), std::string::npos) << e.what();
    }
    EXPECT_THROW(TextureCache::instance().get("tmx/small.tmx"), AssetError);
}

#if defined(__linux__)
// A frame that prefetches pictures (a tap that starts a run) starts no thread: the cache's
// workers are there from its set-up on.
TEST_F(TexturePrefetchTest, PrefetchStartsNoThread) {
    auto threads = [] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
        return n;
    };
    (void)TextureCache::instance();
    const size_t before = threads();
    TextureCache::instance().prefetch(kPictures);
    TextureCache::instance().prefetch({"tmx/big.png"}, 1, TextureCache::Need::Later);
    EXPECT_EQ(threads(), before);
    for (const std::string& name : kPictures) EXPECT_GT(TextureCache::instance().get(name)->image().width, 0);
}
#endif

// A picture drawn while it is still being decoded holds its frame up: such waits are counted
// (the window reports them), and asking for pixels already there is not one.
TEST_F(TexturePrefetchTest, WaitsForPixelsStillDecodingAreCounted) {
    std::promise<Image> pixels;
    Texture late("late", 2, 2, pixels.get_future());
    Texture ready("ready", Image(2, 2));
    const uint64_t before = Texture::pixelWaits();
    (void)ready.image();
    EXPECT_EQ(Texture::pixelWaits(), before);
    std::thread decoder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pixels.set_value(Image(2, 2));
    });
    EXPECT_EQ(late.image().width, 2);
    decoder.join();
    EXPECT_EQ(Texture::pixelWaits(), before + 1);
    (void)late.image();
    EXPECT_EQ(Texture::pixelWaits(), before + 1) << "the pixels are there now";
}

TEST_F(TexturePrefetchTest, ClearWhileDecodingIsSafe) {
    for (int round = 0; round < 20; ++round) {
        TextureCache::instance().prefetch(kPictures);
        TextureCache::instance().clear();
    }
    EXPECT_EQ(TextureCache::instance().find(kPictures[0]), nullptr);
    EXPECT_GT(TextureCache::instance().get(kPictures[0])->width(), 0);
}

}  // namespace
