// How far the player is towards each achievement, from the game's stored totals: what the
// local achievements screen shows.

#include "AchievementGoals.h"
#include "Gameplay.h"
#include "runner_fixture.h"
#include "services/deployment.h"

using gametest::RunnerTest;

// The three totals are stored with different values, so a goal that counted the wrong one would
// show it: the mile goals must all report 104, the rabbits 12 and the berries 4321.
TEST_F(RunnerTest, EachAchievementsProgressIsTheTotalItCountsAgainstTheThresholdThatUnlocksIt) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(Gameplay::kBestKey, 104);
    store->setIntegerForKey("Rabbitkilled", 12);
    store->setIntegerForKey("cheerys", 4321);
    struct Case {
        const char* id;
        uint64_t done, goal;
        const char* unit;
    };
    const Case cases[] = {
        {ACH_MILES_200, 104, 200, "MILES"},      {ACH_MILES_1000, 104, 1000, "MILES"},
        {ACH_MILES_3000, 104, 3000, "MILES"},    {ACH_RABBITS_150, 12, 150, "RABBITS"},
        {ACH_GIFTS_5000, 4321, 5000, "BERRIES"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The result is optional, so it is asserted to hold a value before its fields are read.
        const std::optional<gpg::AchievementProgress> p = achievement_progress(c.id);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->done, c.done);
        EXPECT_EQ(p->goal, c.goal);
        EXPECT_EQ(p->unit, c.unit);
    }
    // An id that belongs to no achievement gives an empty result, not a progress of 0.
    EXPECT_FALSE(achievement_progress("KavACH_unknown").has_value());
}
