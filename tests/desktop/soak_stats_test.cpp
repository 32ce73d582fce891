// What a soak reports of memory is the game's: the buffer of its own step times is left out.

#include "soak_stats.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

long number(const std::string& line, const std::string& key) {
    std::smatch m;
    return std::regex_search(line, m, std::regex("\"" + key + "\":([0-9.]+)")) ? std::stol(m[1]) : -1;
}

TEST(SoakStats, MemorySamplesLeaveOutTheBufferOfStepTimes) {
    const uint64_t frames = 4'000'000;  // a 16 MB buffer, far more than the samples could hide
    desktop::SoakStats stats(frames);
    ASSERT_GE(stats.bufferKb(), 15'000);
    for (uint64_t ran = 1; ran <= frames; ++ran) stats.step(ran, 2'000 + ran % 3);
    const long resident = desktop::SoakStats::residentKb();
    const std::string line = stats.line(1, 0);
    EXPECT_EQ(number(line, "soak_frames"), static_cast<long>(frames));
    EXPECT_EQ(number(line, "step_us_p50"), 2) << line;
    for (const char* sample : {"rss_kb_10", "rss_kb_50", "rss_kb_100"}) {
        EXPECT_GT(number(line, sample), 0) << line;
        EXPECT_LT(number(line, sample), resident - stats.bufferKb() * 9 / 10) << line;
    }
}

}  // namespace
