// The daily jungle's day and seed, which the game and the leaderboard server share.

#include "runs/daily_jungle.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(DailyJungle, ADayRunsFromMidnightToMidnightUtc) {
    constexpr int64_t kDay = 86400000;
    struct Case {
        int64_t millis, day;
    };
    for (const Case c : {Case{0, 0},
                         {kDay - 1, 0},
                         {kDay, 1},
                         {-1, -1},
                         {-kDay, -1},
                         {-kDay - 1, -2},
                         {1798675200000, 20818}})  // 2027-01-01
        EXPECT_EQ(runs::utcDay(c.millis), c.day) << c.millis;
}

TEST(DailyJungle, EachDayHasASeedOfItsOwnThatEveryoneShares) {
    std::set<uint32_t> seeds;
    for (int64_t day = 20800; day < 20900; ++day) {
        EXPECT_EQ(runs::dailySeed(day), runs::dailySeed(day));
        EXPECT_LE(runs::dailySeed(day), 0x7fffffffu);
        seeds.insert(runs::dailySeed(day));
    }
    EXPECT_EQ(seeds.size(), 100u);
    // 2027-01-01's, as the server gave it before the game shared the function: a change would
    // move every day's board onto another level.
    EXPECT_EQ(runs::dailySeed(20818), 1995967910u);
}

}  // namespace
