// Play Games on the leaderboard server, over a fake of the game's online client: what goes to
// the server beside the local copy, and which leaderboard shows whether or not it answers.

#include "gpg/online_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/director.h"
#include "services/deployment.h"
#include "services/overlays.h"
#include "temp_dir.h"

namespace {

// Stands in for the online client. Each function in the Server it hands out logs its name, with
// its argument if it has one, to calls; signIn and fetch then answer at once, inside the call. The
// functions hold this, so the FakeClient must outlive each backend built from server().
struct FakeClient {
    std::vector<std::string> calls;
    bool answers = true;  // the server answers board requests
    bool hasPlayer = true;
    gpg::OnlineBackend::Server server() {
        gpg::OnlineBackend::Server s;
        s.signIn = [this](std::function<void(bool)> done) {
            calls.push_back("signIn");
            done(hasPlayer);
        };
        s.unlock = [this](const std::string& id) { calls.push_back("unlock " + id); };
        s.sendRuns = [this] { calls.push_back("sendRuns"); };
        s.fetch = [this](const std::string& request, std::function<void(std::optional<std::string>)> done) {
            calls.push_back("fetch " + request);
            done(answers ? std::optional<std::string>(R"({"board":"distance","period":"all","entries":[]})")
                         : std::nullopt);
        };
        return s;
    }
};

class OnlineBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        assetsWere = engine::Assets::root();
        engine::Assets::setRoot(KAVAROO_ASSETS_DIR);
    }
    void TearDown() override {
        services::handleServiceOverlayKey(6);
        engine::Assets::setRoot(assetsWere);
        engine::Director::getInstance()->reset();
    }
    testsupport::TempDir dir;
    // The test hands this same object to the online backend, so it can look here for what was kept
    // locally while calls shows what went out.
    std::shared_ptr<gpg::LocalBackend> local = std::make_shared<gpg::LocalBackend>(dir.str());
    FakeClient client;
    std::string assetsWere;
};

TEST_F(OnlineBackendTest, SignInIsTheServersPlayerAndWhatIsKeptGoesToTheServerToo) {
    gpg::OnlineBackend online(local, client.server());
    std::vector<gpg::AuthStatus> statuses;
    online.signIn([&](gpg::AuthStatus s) { statuses.push_back(s); });
    // signIn reads hasPlayer when it is called, so the change reaches the backend that is already
    // built.
    client.hasPlayer = false;  // a first launch with no server
    online.signIn([&](gpg::AuthStatus s) { statuses.push_back(s); });
    EXPECT_EQ(statuses, (std::vector<gpg::AuthStatus>{gpg::AuthStatus::VALID, gpg::AuthStatus::ERROR_NETWORK}));

    online.unlockAchievement(ACH_MILES_200);
    online.submitScore(LEADERBOARD_MILES, 250);
    EXPECT_TRUE(local->isUnlocked(ACH_MILES_200));
    EXPECT_EQ(local->bestScore(LEADERBOARD_MILES), 250u);
    // A submitted score reaches the server only as sendRuns, which carries no number: the 250 is
    // to be found in the local copy alone.
    EXPECT_EQ(client.calls,
              (std::vector<std::string>{"signIn", "signIn", std::string("unlock ") + ACH_MILES_200, "sendRuns"}));
}

TEST_F(OnlineBackendTest, TheLeaderboardIsTheServersWhenItAnswersAndTheLocalOneWhenItDoesNot) {
    gpg::OnlineBackend online(local, client.server());
    for (bool answers : {true, false}) {
        client.answers = answers;
        online.showLeaderboard(LEADERBOARD_MILES, [](gpg::UIStatus) {});
        engine::Director::getInstance()->mainLoop();  // the choice is made on the main thread
        // Exactly one of the two boards may be open: with answers true the online lines are filled
        // and the local ones empty, with false the reverse.
        EXPECT_EQ(!gpg::onlineBoardsLines().empty(), answers) << answers;
        EXPECT_EQ(!local->screenLines().empty(), !answers) << answers;
        // Closes the board this pass opened; left open, it would still have lines when the next
        // pass checks that it has none.
        services::handleServiceOverlayKey(6);
    }
}

}  // namespace
