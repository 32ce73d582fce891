// The state manager's operations, log lines and state rules over the scriptable backend.

#include "services/deployment.h"
#include "state_manager_fixture.h"

using namespace statetest;
using gpg::AuthOperation;
using gpg::AuthStatus;
using Lines = std::vector<std::string>;

namespace {

// Drives StateManager against scripted answers and judges it by its log lines, the requests the
// backend received, the calls the listener heard, and the flag and identity it keeps. The fixture
// starts each test signed out with no log lines or requests, but an earlier test's identity may
// remain, so players are named after the running test. signInAs() returns once the player has
// come. Elsewhere waitFor() catches the listener's call and settle() lets the fetch that follows
// it finish, so identity and requests are compared only after both.
TEST_F(StateManagerTest, SecondInitLogsOnlyItsTwoLinesAndKeepsTheFirstObject) {
    gpg::GameServices* first = StateManager::GetGameServices();
    // This configuration has an activity, so the first object is kept because it exists, not
    // because a new one could not be made.
    auto configuration = activityConfiguration();
    StateManager::Init(configuration);
    EXPECT_EQ(StateManager::GetGameServices(), first);
    // The line about creating, which a first Init logs between these two, must be absent.
    EXPECT_EQ(stateLines(), (Lines{"Initializing Services", "Created"}));
    EXPECT_TRUE(backend()->requests().empty());
}

TEST_F(StateManagerTest, ValidSignInMakesIsSignedInTrueBeforeThePlayerArrives) {
    const gpg::Player player = testPlayer();
    signInAs(player);
    std::vector<Heard> heard = listener->heard();
    // One call for the whole sign-in: the player's arrival does not call the listener.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].operation, AuthOperation::SIGN_IN);
    EXPECT_EQ(heard[0].status, AuthStatus::VALID);
    // The listener runs in the same service step that asks for the player, so the fetch
    // cannot have answered yet, while the flag is already set.
    EXPECT_TRUE(heard[0].signedIn);
    // Compared with this test's player rather than with an empty text, since the identity of an
    // earlier test may still be there.
    EXPECT_NE(heard[0].playerId, player.Id());

    EXPECT_TRUE(StateManager::IsSignedIn());
    EXPECT_EQ(StateManager::GetPlayerID(), player.Id());
    EXPECT_EQ(StateManager::GetPlayerName(), player.Name());
    EXPECT_EQ(stateLines(), (Lines{"StartAuthorizationUI", "Sign in finished with a result of 1"}));
    EXPECT_EQ(backend()->requests(), (Lines{"signIn", "fetchSelf"}));
}

TEST_F(StateManagerTest, SignOutAndAFailedFetchKeepTheLastIdentity) {
    const gpg::Player kept = testPlayer();
    signInAs(kept);

    StateManager::SignOut();
    // The listener's count runs through the whole test: 1 from signInAs(), 2 for this sign-out, 3
    // for the sign-in further down.
    ASSERT_TRUE(listener->waitFor(2));
    settle();
    EXPECT_EQ(listener->heard()[1].operation, AuthOperation::SIGN_OUT);
    EXPECT_FALSE(StateManager::IsSignedIn());
    EXPECT_EQ(StateManager::GetPlayerID(), kept.Id());
    EXPECT_EQ(StateManager::GetPlayerName(), kept.Name());
    EXPECT_EQ(stateLineCount("SignOut"), 1u);
    // A finished sign-out is logged with the same words as a sign-in; only the result differs.
    EXPECT_EQ(stateLineCount("Sign in finished with a result of -3"), 1u);

    // script() edits a copy of the current script, so the sign-in itself stays valid and only the
    // fetch fails. The other player is there to show up if the failed answer's data were taken
    // over.
    script([&](auto& s) {
        s.fetchStatus = gpg::ResponseStatus::ERROR_NETWORK;
        s.player = testPlayer("-other");
    });
    StateManager::SignIn();
    ASSERT_TRUE(listener->waitFor(3));
    settle();
    EXPECT_TRUE(StateManager::IsSignedIn());
    EXPECT_EQ(StateManager::GetPlayerID(), kept.Id());
    EXPECT_EQ(StateManager::GetPlayerName(), kept.Name());
    EXPECT_EQ(backend()->requests(), (Lines{"signIn", "fetchSelf", "signOut", "signIn", "fetchSelf"}));
}

TEST_F(StateManagerTest, AnyStatusButValidClearsTheFlagAndFetchesNoPlayer) {
    for (AuthStatus status : {AuthStatus::ERROR_CANCELED, AuthStatus::ERROR_TIMEOUT, AuthStatus::ERROR_NETWORK,
                              AuthStatus::ERROR_INTERNAL, AuthStatus::ERROR_VERSION_UPDATE_REQUIRED}) {
        SCOPED_TRACE(gpg::DebugString(status));
        // Each round signs in afresh, so the cleared flag comes from this round's status and not
        // from the round before.
        signInAs(testPlayer());
        ASSERT_TRUE(StateManager::IsSignedIn());
        backend()->clearRequests();
        services::clearAndroidLog();
        // Must follow signInAs(), which sets the sign-in status back to VALID.
        script([&](auto& s) { s.signInStatus = status; });
        // The service runs a sign-in even while authorised; StateManager::SignIn would not ask.
        size_t before = listener->heard().size();
        StateManager::GetGameServices()->StartAuthorizationUI();
        ASSERT_TRUE(listener->waitFor(before + 1));
        settle();
        EXPECT_FALSE(StateManager::IsSignedIn());
        EXPECT_FALSE(listener->heard().back().signedIn);
        EXPECT_EQ(backend()->requests(), Lines{"signIn"});
        EXPECT_EQ(stateLines(), Lines{"Sign in finished with a result of " + std::to_string(static_cast<int>(status))});
    }
}

TEST_F(StateManagerTest, SignInWhileAuthorisedAndSignOutWhileNotAskNothing) {
    // SetUp has already signed out, so this call finds nobody authorised and must leave neither a
    // request nor a log line.
    StateManager::SignOut();
    settle();
    EXPECT_TRUE(backend()->requests().empty());
    EXPECT_TRUE(stateLines().empty());

    // signInAs() leaves its own requests and lines behind; both are cleared so that the empty
    // lists below speak for the second SignIn() alone.
    signInAs(testPlayer());
    backend()->clearRequests();
    services::clearAndroidLog();
    StateManager::SignIn();
    settle();
    EXPECT_TRUE(backend()->requests().empty());
    EXPECT_TRUE(stateLines().empty());
}

TEST_F(StateManagerTest, UnlockAndSubmitWhileSignedOutAreDroppedAndNeverReplayed) {
    StateManager::UnlockAchievement(ACH_MILES_200);
    StateManager::SubmitHighScore(LEADERBOARD_MILES, 500);
    EXPECT_TRUE(stateLines().empty());
    signInAs(testPlayer());
    // Had the two calls been stored while signed out, their requests would follow the fetch here.
    EXPECT_EQ(backend()->requests(), (Lines{"signIn", "fetchSelf"}));

    // Signed in, they go through, the score as a full 64-bit number.
    StateManager::UnlockAchievement(ACH_MILES_1000);
    // This is above 4294967295, the largest 32-bit value; cut to 32 bits it would arrive as
    // 705032704.
    StateManager::SubmitHighScore(LEADERBOARD_MILES, 5000000000ull);
    settle();
    EXPECT_EQ(backend()->requests(), (Lines{"signIn", "fetchSelf", std::string("unlock ") + ACH_MILES_1000,
                                            std::string("submit ") + LEADERBOARD_MILES + " 5000000000"}));
    EXPECT_EQ(stateLineCount("Achievement unlocked"), 1u);
    EXPECT_EQ(stateLineCount("High score submitted"), 1u);
}

TEST_F(StateManagerTest, ScreensWhileSignedOutStartSignInAndShowNothing) {
    const struct {
        const char* name;
        std::function<void()> show;
        const char* showLine;
        const char* shownLine;
        std::string request;
    } screens[] = {
        {"leaderboard", [] { StateManager::ShowLeaderboard(LEADERBOARD_MILES); }, "Show leaderboard",
         "Leaderboard shown", std::string("showLeaderboard ") + LEADERBOARD_MILES},
        {"achievements", [] { StateManager::ShowAchievements(); }, "Show achievement", "Achievement shown",
         "showAchievements"},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        // The first screen's round ends signed in, so the second has to sign out again before its
        // own check.
        StateManager::SignOut();
        settle();
        backend()->clearRequests();
        services::clearAndroidLog();
        // Held, the sign-in cannot finish between the two questions that the operation asks.
        backend()->hold();
        // Taken after the sign-out has settled, because that sign-out may itself have reached the
        // listener and must not pass for the sign-in awaited below.
        size_t before = listener->heard().size();
        screen.show();
        // The screen's own line is missing: signed out, the operation turns into a sign-in and
        // stops there.
        EXPECT_EQ(stateLines(), Lines{"StartAuthorizationUI"});
        ASSERT_TRUE(backend()->waitForRequests(1, kTimeout));
        backend()->release();
        ASSERT_TRUE(listener->waitFor(before + 1));
        settle();
        // No screen request follows the finished sign-in, so the first tap is not remembered.
        EXPECT_EQ(backend()->requests(), (Lines{"signIn", "fetchSelf"}));

        // Tapped again once signed in, the screen opens; its handler logs when it closes.
        services::clearAndroidLog();
        screen.show();
        settle();
        EXPECT_EQ(stateLines(), (Lines{screen.showLine, screen.shownLine}));
        EXPECT_EQ(backend()->requests().back(), screen.request);
    }
}

TEST_F(StateManagerTest, WithoutAListenerTheFlagAndThePlayerStillFollow) {
    StateManager::setCallback({});
    const gpg::Player player = testPlayer();
    // signInAs() waits for the listener, which is no longer registered, so the sign-in is scripted
    // and started by hand.
    script([&](auto& s) { s.player = player; });
    StateManager::SignIn();
    // The request is the first sign of progress that needs no listener; settling then covers the
    // answer and the fetch.
    ASSERT_TRUE(backend()->waitForRequests(1, kTimeout));
    settle();
    EXPECT_TRUE(StateManager::IsSignedIn());
    EXPECT_EQ(StateManager::GetPlayerID(), player.Id());
    EXPECT_EQ(backend()->requests(), (Lines{"signIn", "fetchSelf"}));
    // The fixture's listener still exists but was replaced by the empty callback, so it must have
    // heard nothing.
    EXPECT_TRUE(listener->heard().empty());
}

}  // namespace
