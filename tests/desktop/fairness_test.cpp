// Every chunk is fair: the bot crosses each chunk without a death, every
// obstacle leaves a player at least six frames of slack (a bridge twenty frames of holding),
// and a chunk with a near frame-perfect jump fails that check.

#include "bot/fairness.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "program_runner.h"

// Fairness plays each obstacle a few dozen times: far too slow under the sanitizers, which
// the soak and the crossings cover. A sanitized build holds none of those tests.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FAIRNESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FAIRNESS_SANITIZED 1
#endif
#endif

// Each chunk as every chunk of a run: the bot plays it from its start to the water.
class Crossing : public ::testing::TestWithParam<int> {};

TEST_P(Crossing, TheBotReachesTheWaterWithoutADeath) {
    const std::string name = "platform" + std::to_string(GetParam()) + ".tmx";
    const desktoptest::TempDir work("fairness-cross");
    const bot::ChunkFolders folders =
        bot::prepareChunkFolders(KAVAROO_ASSETS_DIR, std::string(KAVAROO_ASSETS_DIR) + "/" + name, work.str());
    bot::BotRun run(folders.assets, folders.data, static_cast<uint64_t>(GetParam()));
    while (!run.reachedWater() && run.frames() < 9000 && run.frame() && !run.over()) {
    }
    EXPECT_TRUE(run.reachedWater()) << "stopped at frame " << run.frames() << (run.over() ? ": game over" : "");
    EXPECT_EQ(run.bot().deathsSeen(), 0);
    EXPECT_FALSE(run.over());
    EXPECT_GT(run.bot().actions().size(), 15u) << "the bot acted all along the chunk";
}

INSTANTIATE_TEST_SUITE_P(Chunks, Crossing, ::testing::Values(1, 2, 3, 4));

#if !defined(FAIRNESS_SANITIZED)
class ChunkFairness : public ::testing::TestWithParam<int> {};

TEST_P(ChunkFairness, EveryObstacleLeavesAWindow) {
    const std::string map = std::string(KAVAROO_ASSETS_DIR) + "/platform" + std::to_string(GetParam()) + ".tmx";
    const desktoptest::TempDir work("fairness-chunk");
    // Under an emulator (the arm64 run) each obstacle is tried only until its window is wide
    // enough: the same verdict in a fraction of the plays. The whole windows are measured in
    // the native run, and the game plays the same on both (the golden run and the
    // cross-architecture screenshots show it).
    const bool emulated = !std::string(KAVAROO_EMULATOR).empty();
    bot::ChunkFairness chunk = bot::measureChunk(KAVAROO_ASSETS_DIR, map, work.str(), 1,
                                                 emulated ? bot::WindowSearch::UntilFair : bot::WindowSearch::Whole);
    chunk.opening = bot::opensARun(GetParam());
    EXPECT_TRUE(chunk.passed) << chunk.failure;
    EXPECT_GT(chunk.obstacles.size(), 10u);
    EXPECT_TRUE(chunk.fair()) << bot::fairnessTable(chunk);
    // The chunks a run opens with give a new player time at their first obstacles.
    if (chunk.opening) {
        EXPECT_TRUE(chunk.gentleOpening()) << bot::fairnessTable(chunk);
    }
}

INSTANTIATE_TEST_SUITE_P(Chunks, ChunkFairness, ::testing::Values(1, 2, 3, 4));
#endif

// The opening's rule on measured windows: only the first three count, each needs 12 frames.
TEST(Fairness, AnOpeningChunkNeedsTwelveFramesAtEachOfItsFirstThreeObstacles) {
    struct Case {
        std::vector<int> windows;
        bool gentle;
    };
    const Case cases[] = {
        {{30, 26, 12, 8}, true},    // a narrow fourth is a later obstacle's business
        {{30, 26, 11, 30}, false},  // the third
        {{8, 26, 30, 30}, false},   // the first
        {{30, 26}, false},          // too short to have an opening
    };
    for (const Case& c : cases) {
        bot::ChunkFairness chunk;
        chunk.passed = true;
        for (int w : c.windows) {
            bot::ObstacleWindow o;
            o.action.kind = bot::ObstacleKind::Rabbit;
            o.earliest = -w / 2;
            o.latest = o.earliest + w - 1;
            chunk.obstacles.push_back(o);
        }
        const std::string table = bot::fairnessTable(chunk);
        EXPECT_EQ(chunk.gentleOpening(), c.gentle) << table;
        EXPECT_EQ(table.find("opening"), std::string::npos) << "a chunk inside a run has no opening line";
        chunk.opening = true;
        // Every window passes the general rule of 6 frames: the opening alone decides.
        EXPECT_EQ(chunk.fair(), c.gentle) << table;
        EXPECT_NE(bot::fairnessTable(chunk).find(c.gentle ? "; gentle" : "TOO HARSH"), std::string::npos)
            << bot::fairnessTable(chunk);
    }
}

#if !defined(FAIRNESS_SANITIZED)
// With either search: a window too narrow to be fair is searched to its ends.
TEST(Fairness, ANearFramePerfectJumpFailsTheCheck) {
    for (const bot::WindowSearch search : {bot::WindowSearch::Whole, bot::WindowSearch::UntilFair}) {
        SCOPED_TRACE(search == bot::WindowSearch::Whole ? "whole windows" : "until fair");
        const desktoptest::TempDir work("fairness-frame-perfect");
        const bot::ChunkFairness chunk = bot::measureChunk(
            KAVAROO_ASSETS_DIR, std::string(KAVAROO_SOURCE_DIR) + "/tests/desktop/fixtures/frame_perfect_jump.tmx",
            work.str(), 1, search);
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
}
#endif

// A map or folder that does not load ends the check with an error naming the player's file
// (not the copy the runs read), and the work folder goes with it.
TEST(Fairness, ABadMapOrFolderIsAnErrorNamingItAndLeavesNoWorkFolder) {
    const desktoptest::TempDir dir("fairness-bad");
    const std::string cut = dir / "cut.tmx";
    const std::string whole = desktoptest::readFile(std::string(KAVAROO_ASSETS_DIR) + "/platform3.tmx");
    desktoptest::writeFile(cut, whole.substr(0, whole.size() / 2));
    struct Case {
        std::string assets, map, named;
    };
    const Case cases[] = {
        {KAVAROO_ASSETS_DIR, cut, cut},
        {KAVAROO_ASSETS_DIR, dir / "none.tmx", dir / "none.tmx"},
        {dir / "no-assets", cut, dir / "no-assets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        const std::string work = dir / "work";
        try {
            bot::measureChunk(c.assets, c.map, work);
            ADD_FAILURE() << "no error";
        } catch (const engine::AssetError& e) {
            EXPECT_EQ(e.file(), c.named) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(work));
    }
}

// --fairness on a folder without maps ends at once with an error naming the map (exit 1), and
// removes the work folders that checks killed earlier left behind, not those of checks alive.
TEST(Fairness, TheCheckOnABadFolderFailsClearlyAndClearsFoldersOfChecksGone) {
    namespace fs = std::filesystem;
    const fs::path tmp = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const fs::path left = tmp / ("kavaroo-fairness-" + std::to_string(gone));
    const fs::path alive = tmp / ("kavaroo-fairness-" + std::to_string(::getpid()));
    fs::create_directories(left / "1");
    fs::create_directories(alive);
    desktoptest::TempDir dir("fairness-program");
    fs::create_directories(dir / "no-maps");
    const desktoptest::RunResult r = desktoptest::run(dir, "--fairness --assets no-maps");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("kavaroo: --fairness: no-maps/platform1.tmx: file not found"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(alive));
    fs::remove_all(alive);
}
