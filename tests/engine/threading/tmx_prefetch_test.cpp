// Maps parsed ahead on worker threads: a load() after prefetch() gives the same document as a
// parse on the spot, a file's errors come with its load(), threads loading one map at once
// share one document, and clearing the cache while parses run is safe.

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/assets.h"
#include "engine/tmx_map.h"

using namespace engine;

namespace {

class TmxPrefetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::setRoot(KAVAROO_SOURCE_DIR "/tests/engine/fixtures/tmx");
        TmxDocument::clearCache();
    }
    void TearDown() override {
        TmxDocument::clearCache();  // waits for the parses, which read the assets folder
        Assets::setRoot(KAVAROO_ASSETS_DIR);
    }
};

TEST_F(TmxPrefetchTest, PrefetchedMapMatchesAParseOnTheSpot) {
    auto direct = TmxDocument::parse(Assets::readBytes("small.tmx"), "small.tmx");
    TmxDocument::prefetch({"small.tmx"});
    TmxDocument::prefetch({"small.tmx"});  // asking twice parses once
    auto doc = TmxDocument::load("small.tmx");
    EXPECT_EQ(doc->width, direct->width);
    EXPECT_EQ(doc->tileWidth, direct->tileWidth);
    ASSERT_EQ(doc->tilesets.size(), direct->tilesets.size());
    EXPECT_EQ(doc->tilesets[0].image, direct->tilesets[0].image);  // from the external .tsx
    ASSERT_EQ(doc->layers.size(), direct->layers.size());
    EXPECT_EQ(doc->layers[0].gids, direct->layers[0].gids);
    ASSERT_EQ(doc->groups.size(), direct->groups.size());
    EXPECT_EQ(doc->groups[0].objects.size(), direct->groups[0].objects.size());
    EXPECT_EQ(TmxDocument::load("small.tmx"), doc);
    TmxDocument::prefetch({"small.tmx"});  // cached already: nothing to do
    EXPECT_EQ(TmxDocument::load("small.tmx"), doc);
}

TEST_F(TmxPrefetchTest, ErrorsComeWithTheLoadAndAreNotKept) {
    // No file; a bad template; not a map; outside the assets folder.
    const std::vector<std::string> bad = {"missing.tmx", "bad-template.tmx", "tiles.tsx", "../escape.tmx"};
    TmxDocument::prefetch(bad);
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        EXPECT_THROW(TmxDocument::load(name), AssetError);
        EXPECT_THROW(TmxDocument::load(name), AssetError);  // read again, failing again
    }
}

// The look-ahead sees each parsed document before load() hands it out, is left out for a
// file that fails, and cannot take the map down with it when it throws.
TEST_F(TmxPrefetchTest, WhenParsedRunsBeforeTheLoadSeesTheDocument) {
    std::mutex seenMutex;
    std::vector<std::pair<std::string, const TmxDocument*>> seen;
    auto remember = [&](const std::shared_ptr<const TmxDocument>& doc) {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.emplace_back(doc->file, doc.get());
    };
    TmxDocument::prefetch({"small.tmx", "missing.tmx", "bad-template.tmx"}, remember);
    auto doc = TmxDocument::load("small.tmx");
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].first, "small.tmx");
        EXPECT_EQ(seen[0].second, doc.get());
    }
    EXPECT_THROW(TmxDocument::load("missing.tmx"), AssetError);
    EXPECT_THROW(TmxDocument::load("bad-template.tmx"), AssetError);
    TmxDocument::prefetch({"small.tmx"}, remember);  // cached already: not parsed, not seen again
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        EXPECT_EQ(seen.size(), 1u);
    }

    TmxDocument::clearCache();
    TmxDocument::prefetch({"small.tmx"}, [](const std::shared_ptr<const TmxDocument>&) {
        throw std::runtime_error("look-ahead failed");
    });
    EXPECT_EQ(TmxDocument::load("small.tmx")->width, 6);
}

TEST_F(TmxPrefetchTest, ThreadsLoadingOneMapShareOneDocument) {
    TmxDocument::prefetch({"small.tmx"});
    std::vector<std::shared_ptr<const TmxDocument>> docs(4);
    std::vector<std::thread> threads;
    for (auto& d : docs) threads.emplace_back([&d] { d = TmxDocument::load("small.tmx"); });
    for (auto& t : threads) t.join();
    for (const auto& d : docs) EXPECT_EQ(d, docs[0]);
    EXPECT_EQ(docs[0]->width, 6);
}

TEST_F(TmxPrefetchTest, ClearWhileParsingIsSafe) {
    std::shared_ptr<const TmxDocument> before;
    for (int round = 0; round < 20; ++round) {
        TmxDocument::prefetch({"small.tmx"});
        if (round == 10) before = TmxDocument::load("small.tmx");
        TmxDocument::clearCache();
    }
    auto after = TmxDocument::load("small.tmx");
    EXPECT_NE(after, before);  // parsed afresh after the clear
    EXPECT_EQ(after->width, 6);
}

}  // namespace
