// Every chunk is fair: the bot crosses the chunks of real runs without a death, every
// obstacle leaves a player at least six frames of slack (a bridge twenty frames of holding),
// and a chunk with a near frame-perfect jump fails that check.

#include "bot/fairness.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "program_runner.h"

namespace {
std::string workDir(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("kavaroo-fairness-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// Fairness plays each obstacle a few dozen times: far too slow under the sanitizers, which
// the soak and the crossings cover.
bool sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#endif
#endif
    return false;
}
}  // namespace

// Real runs: the seed picks the first chunk (1, 2 or 3), and the second chunk of every run
// is chunk 4. The bot plays both to the water after the second one.
class Crossing : public ::testing::TestWithParam<uint64_t> {};

TEST_P(Crossing, TheBotReachesTheSecondWaterWithoutADeath) {
    desktoptest::TempDir dir;
    std::filesystem::create_directories(dir / "data");
    bot::BotRun run(KAVAROO_ASSETS_DIR, dir / "data", GetParam());
    int waters = 0;
    bool onWater = false;
    while (waters < 2 && run.frames() < 20000 && run.frame() && !run.over()) {
        if (run.reachedWater() && !onWater) ++waters;
        onWater = run.reachedWater();
    }
    EXPECT_EQ(waters, 2) << "stopped at frame " << run.frames() << (run.over() ? ": game over" : "");
    EXPECT_EQ(run.bot().deathsSeen(), 0);
    EXPECT_FALSE(run.over());
    int chunks[5] = {};
    for (const bot::Action& a : run.bot().actions()) ++chunks[std::min(a.chunk, 4)];
    EXPECT_GT(chunks[1], 10) << "the bot acted all along the first chunk";
    EXPECT_GT(chunks[2], 10) << "and along the second";
}

// Seeds 1, 3 and 2 start on chunks 1, 2 and 3.
INSTANTIATE_TEST_SUITE_P(FirstChunk, Crossing, ::testing::Values(1u, 3u, 2u));

class ChunkFairness : public ::testing::TestWithParam<int> {};

TEST_P(ChunkFairness, EveryObstacleLeavesAWindow) {
    if (sanitized()) GTEST_SKIP() << "too slow under the sanitizers";
    const std::string map = std::string(KAVAROO_ASSETS_DIR) + "/platform" + std::to_string(GetParam()) + ".tmx";
    const bot::ChunkFairness chunk =
        bot::measureChunk(KAVAROO_ASSETS_DIR, map, workDir("chunk" + std::to_string(GetParam())));
    EXPECT_TRUE(chunk.passed) << chunk.failure;
    EXPECT_GT(chunk.obstacles.size(), 10u);
    EXPECT_TRUE(chunk.fair()) << bot::fairnessTable(chunk);
}

INSTANTIATE_TEST_SUITE_P(Chunks, ChunkFairness, ::testing::Values(1, 2, 3, 4));

TEST(Fairness, ANearFramePerfectJumpFailsTheCheck) {
    if (sanitized()) GTEST_SKIP() << "too slow under the sanitizers";
    const bot::ChunkFairness chunk = bot::measureChunk(
        KAVAROO_ASSETS_DIR, std::string(KAVAROO_SOURCE_DIR) + "/tests/desktop/fixtures/frame_perfect_jump.tmx",
        workDir("frame-perfect"));
    const std::string table = bot::fairnessTable(chunk);
    EXPECT_TRUE(chunk.passed) << "the bot's own timing gets across\n" << table;
    ASSERT_EQ(chunk.obstacles.size(), 1u) << table;  // the small step up before it is climbed on foot
    const bot::ObstacleWindow* gap = chunk.smallest();
    EXPECT_EQ(gap->action.kind, bot::ObstacleKind::Gap) << table;
    EXPECT_GE(gap->window(), 1) << table;
    EXPECT_LT(gap->window(), bot::kMinWindow) << table;
    EXPECT_FALSE(chunk.fair());
    EXPECT_NE(table.find("TOO NARROW"), std::string::npos) << table;
    EXPECT_NE(table.find("UNFAIR"), std::string::npos) << table;
}
