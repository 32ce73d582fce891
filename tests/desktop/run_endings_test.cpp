// The program plays each way a run ends from its input script (tests/game/endings/, recorded
// by the game's tests): headless, from the runner, the death's log line, then the result
// screen by the frame the script says.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "program_runner.h"

using namespace desktoptest;

TEST(Program, EveryWayARunEndsReachesTheResultScreen) {
    const std::filesystem::path endings = std::filesystem::path(KAVAROO_SOURCE_DIR) / "tests/game/endings";
    int played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(endings)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string script = readFile(entry.path());
        std::smatch m;
        ASSERT_TRUE(
            std::regex_search(script, m, std::regex(R"re(--seed (\d+), the line "([^"]+)", .* by frame (\d+))re")));
        const std::string seed = m[1], line = m[2];
        const int frame = std::stoi(m[3]);
        TempDir dir;
        RunResult r = run(dir, "--headless --start runner --log --summary --seed " + seed + " --frames " +
                                   std::to_string(frame) + " --input '" + entry.path().string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(line + "\n"), std::string::npos) << r.err;
        EXPECT_NE(summaryOf(r).find("\"scene\":\"resultscreen\""), std::string::npos) << summaryOf(r);
        ++played;
    }
    EXPECT_EQ(played, 5);
}
