// The state manager from the start of a process: operations before Init, the first Init and
// a second one.

#include "services/deployment.h"
#include "state_manager_fixture.h"

using namespace statetest;
using Lines = std::vector<std::string>;

namespace {

// It needs a process in which no service object has been made yet (each
// test runs in a process of its own under CTest; this file links first for a run of the
// whole program).
TEST(StateManagerLifecycleTest, OperationsBeforeInitLogOneLineEachThenInitMakesTheServiceOnce) {
    if (StateManager::GetGameServices()) GTEST_SKIP() << "an earlier test of this process made the service";
    backend();
    services::clearAndroidLog();
    const struct {
        const char* name;
        std::function<void()> call;
    } operations[] = {
        {"SignIn", [] { StateManager::SignIn(); }},
        {"SignOut", [] { StateManager::SignOut(); }},
        {"UnlockAchievement", [] { StateManager::UnlockAchievement(ACH_MILES_200); }},
        {"SubmitHighScore", [] { StateManager::SubmitHighScore(LEADERBOARD_MILES, 500); }},
        {"ShowAchievements", [] { StateManager::ShowAchievements(); }},
        {"ShowLeaderboard", [] { StateManager::ShowLeaderboard(LEADERBOARD_MILES); }},
    };
    // Also after an Init that could make nothing: the configuration has no activity.
    for (bool afterFailedInit : {false, true}) {
        SCOPED_TRACE(afterFailedInit ? "after a failed Init" : "before any Init");
        if (afterFailedInit) {
            gpg::AndroidPlatformConfiguration noActivity;
            StateManager::Init(noActivity);
            ASSERT_EQ(StateManager::GetGameServices(), nullptr);
        }
        for (const auto& op : operations) {
            services::clearAndroidLog();
            op.call();
            EXPECT_EQ(stateLines(), Lines{std::string(op.name) + " ignored: Play Games is not initialised"}) << op.name;
        }
    }
    EXPECT_FALSE(StateManager::IsSignedIn());
    EXPECT_TRUE(backend()->requests().empty());

    services::clearAndroidLog();
    auto configuration = activityConfiguration();
    StateManager::Init(configuration);
    gpg::GameServices* first = StateManager::GetGameServices();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(stateLines(), (Lines{"Initializing Services", "Uninitialized services, so creating", "Created"}));
    for (const auto& line : services::androidLogLines()) {
        if (line.tag == kTag) {
            EXPECT_EQ(line.priority, 4) << line.text;
        }
    }
    // The service's own lines are asked for at the most detailed level.
    EXPECT_EQ(services::androidLogCount("PlayGames", "service created"), 1u);

    // A second Init, even with another configuration, keeps the first object and its handlers.
    services::clearAndroidLog();
    gpg::AndroidPlatformConfiguration other;
    StateManager::Init(other);
    EXPECT_EQ(StateManager::GetGameServices(), first);
    EXPECT_EQ(stateLines(), (Lines{"Initializing Services", "Created"}));
    StateManager::SignIn();
    settle();
    EXPECT_EQ(stateLineCount("Sign in finished with a result of 1"), 1u);
    EXPECT_TRUE(StateManager::IsSignedIn());
}

}  // namespace
