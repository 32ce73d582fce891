// The same seed and input draw the same pixels on every architecture: this build's program
// (under its emulator in a cross build) and a reference program built for this machine
// (KAVAROO_REFERENCE_PROGRAM; ./test.sh --arm64 gives the amd64 one) play the same runs
// headless, and every screenshot matches pixel for pixel and every summary line byte for byte.
// A build given no reference program has nothing to compare with and holds no such test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "program_runner.h"

#if defined(KAVAROO_REFERENCE_PROGRAM)
namespace {

struct CrossRun {
    const char* name;
    std::string args;  // besides --headless, --summary and the screenshots
    std::vector<int> frames;
};

void PrintTo(const CrossRun& run, std::ostream* os) {
    *os << run.name;
}

// What differs between two screenshots of one frame, or "" when every pixel is the same.
std::string pixelDifference(const engine::Image& a, const engine::Image& b) {
    if (a.width != b.width || a.height != b.height)
        return std::to_string(a.width) + "x" + std::to_string(a.height) + " against " + std::to_string(b.width) + "x" +
               std::to_string(b.height);
    long differing = 0, first = -1;
    int largest = 0;
    for (size_t p = 0; p < a.rgba.size(); p += 4) {
        int d = 0;
        for (size_t c = p; c < p + 4; ++c) d = std::max(d, std::abs(int(a.rgba[c]) - int(b.rgba[c])));
        if (d == 0) continue;
        ++differing;
        if (first < 0) first = long(p / 4);
        largest = std::max(largest, d);
    }
    if (differing == 0) return "";
    return std::to_string(differing) + " pixels differ, the first at (" + std::to_string(first % a.width) + ", " +
           std::to_string(first / a.width) + "), by up to " + std::to_string(largest) + " in a channel";
}

class CrossArchitecture : public ::testing::TestWithParam<CrossRun> {};

TEST_P(CrossArchitecture, SameScreenshotsAndSummary) {
    const std::string reference = KAVAROO_REFERENCE_PROGRAM;
    const CrossRun& run = GetParam();
    std::string args = "--headless --summary " + run.args;
    for (int f : run.frames) args += " --screenshot " + std::to_string(f) + ":shot" + std::to_string(f) + ".png";
    const desktoptest::TempDir here("cross-this"), there("cross-reference");
    const desktoptest::RunResult mine = desktoptest::run(here, args);
    const desktoptest::RunResult theirs = desktoptest::runCommand(there, "'" + reference + "'", args);
    ASSERT_EQ(mine.exitCode, 0) << mine.err;
    ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
    ASSERT_FALSE(desktoptest::summaryOf(mine).empty()) << mine.out;
    EXPECT_EQ(desktoptest::summaryOf(mine), desktoptest::summaryOf(theirs));
    for (int f : run.frames) {
        const std::string shot = "shot" + std::to_string(f) + ".png";
        const engine::Image a = engine::Image::loadFile(here / shot), b = engine::Image::loadFile(there / shot);
        EXPECT_EQ(pixelDifference(a, b), "") << "frame " << f;
    }
}

const std::string kDemo = std::string(" --input ") + KAVAROO_SOURCE_DIR + "/desktop/demo-run.txt";

// The demo run's menus and runner, and the bot's longer runs of other seeds on other phones'
// screens (wide, small, tall), past deaths and replays.
INSTANTIATE_TEST_SUITE_P(
    Runs, CrossArchitecture,
    ::testing::Values(
        CrossRun{"DemoSeed7", "--seed 7 --frames 900" + kDemo, {100, 230, 300, 560, 900}},
        CrossRun{"Seed1Wide", "--seed 1 --autoplay --frames 2400 --screen 2400x1080", {400, 1300, 2400}},
        CrossRun{"Seed2024Small", "--seed 2024 --autoplay --frames 3000 --screen 800x480", {500, 1700, 3000}},
        CrossRun{"Seed99Tall", "--seed 99 --autoplay --frames 3000 --screen 1080x1350", {700, 2000, 3000}}),
    [](const ::testing::TestParamInfo<CrossRun>& info) { return std::string(info.param.name); });

// A run file recorded by one build holds on the other, with the same verdict line: the
// player's demo run, and the soak's bot, which dies and replays, on a wide screen.
TEST(CrossArchitectureRunFile, ARunRecordedOnOneBuildHoldsOnTheOther) {
    const std::string reference = KAVAROO_REFERENCE_PROGRAM;
    if (reference.empty()) GTEST_SKIP() << "no reference program to compare with";
    for (const std::string& args : {"--seed 7 --frames 900" + kDemo,
                                    std::string("--soak --seed 5 --frames 12000 --start runner --screen 2400x1080")}) {
        const desktoptest::TempDir here("cross-this"), there("cross-reference");
        const std::string mine = here / "run.run", theirs = there / "run.run";
        ASSERT_EQ(desktoptest::run(here, "--headless --record '" + mine + "' " + args).exitCode, 0) << args;
        ASSERT_EQ(desktoptest::runCommand(there, "'" + reference + "'", "--headless --record '" + theirs + "' " + args)
                      .exitCode,
                  0)
            << args;
        const desktoptest::RunResult mineThere =
            desktoptest::runCommand(there, "'" + reference + "'", "--verify '" + mine + "' --summary");
        const desktoptest::RunResult theirsHere = desktoptest::run(here, "--verify '" + theirs + "' --summary");
        EXPECT_EQ(mineThere.exitCode, 0) << args << ": " << mineThere.err;
        EXPECT_EQ(theirsHere.exitCode, 0) << args << ": " << theirsHere.err;
        EXPECT_EQ(desktoptest::summaryOf(mineThere), desktoptest::summaryOf(theirsHere)) << args;
    }
}

}  // namespace
#endif
