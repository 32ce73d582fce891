// The engine log keeps its newest lines up to its capacity.

#include "engine/log.h"

#include <gtest/gtest.h>

using engine::Log;

namespace {

struct LogCapacity : ::testing::Test {
    void TearDown() override {
        Log::instance().setCapacity(100000);
        Log::instance().clear();
    }
};

TEST_F(LogCapacity, KeepsTheNewestLinesAndDropsTheOldestOneByOne) {
    Log& log = Log::instance();
    log.clear();
    log.setCapacity(3);
    for (int i = 1; i <= 5; ++i) engine::log("line %d", i);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines().front(), "line 3");
    EXPECT_EQ(log.lines().back(), "line 5");
    EXPECT_FALSE(log.contains("line 2"));

    log.setCapacity(2);  // a smaller capacity drops the oldest at once
    EXPECT_EQ(log.lines().front(), "line 4");
    EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
