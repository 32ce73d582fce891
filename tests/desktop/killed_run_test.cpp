// The program killed (kill -9) at moments spread over a run that takes coins, writing its
// totals at each, after one whole run: every launch after a kill finds the settings file whole (never damaged or
// empty) and the totals never below what an earlier launch found, and the temporary file a
// kill left mid-write is cleared away by the next launch.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "program_runner.h"

using namespace desktoptest;

namespace {

const std::string kDemo = std::string(KAVAROO_SOURCE_DIR) + "/desktop/demo-run.txt";

TEST(KilledRun, EveryLaunchAfterAKillFindsTheTotalsWholeAndNeverLower) {
    TempDir dir;
    const std::string data = dir / "data";
    // The demo run takes its coins within a fraction of a second headless: the kills land
    // before, between and after its writes.
    const std::string command = "exec " + emulated(program()) + " --headless --frames 840 --seed 7 --data-dir '" +
                                data + "' --input '" + kDemo + "' >/dev/null 2>&1";
    // One whole run first: how long it takes here (a sanitizer build is many times slower),
    // so the kills spread over a run whatever the machine.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    int lastGifts = 0;
    constexpr int kTrials = 16;
    for (int trial = 0; trial < kTrials; ++trial) {
        const auto delay = whole * trial / kTrials;
        SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " us of " + std::to_string(whole.count()));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::usleep(static_cast<useconds_t>(delay.count()));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The next launch: the runner's set-up reads the stored total.
        RunResult next = run(dir, "--headless --start runner --frames 1 --summary --log");
        ASSERT_EQ(next.exitCode, 0) << next.err;
        EXPECT_EQ(next.err.find("settings: "), std::string::npos) << "no damage, no failure: " << next.err;
        const int gifts = summaryNumber(next, "gifts");
        EXPECT_GE(gifts, lastGifts);
        lastGifts = gifts;
        for (const auto& entry : std::filesystem::directory_iterator(data))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
    EXPECT_GT(lastGifts, 0) << "the whole run took coins";
}

}  // namespace
