// The hand-over between the service's thread and the main thread, run under ThreadSanitizer
// in CI: the listener replaced while the service calls it, the flag and the identity read
// while answers arrive.

#include <atomic>
#include <regex>

#include "state_manager_fixture.h"

using namespace statetest;

namespace {

// One listener's own state: written by the service thread while the listener runs, read by
// the test after settle(). The text is read on every call, so a listener destroyed while it
// runs shows up under the address sanitizer too.
struct Tally {
    explicit Tally(int n) : label("listener " + std::to_string(n)) {}
    std::string label;
    int calls = 0;
    size_t seen = 0;
};

TEST_F(StateManagerTest, ListenerReplacedWhileTheServiceCallsIt) {
    std::vector<std::shared_ptr<Tally>> tallies;
    gpg::GameServices* services = StateManager::GetGameServices();
    for (int i = 0; i < 300; ++i) {
        auto tally = std::make_shared<Tally>(i);
        tallies.push_back(tally);
        StateManager::setCallback([tally](gpg::AuthOperation, gpg::AuthStatus) {
            ++tally->calls;
            tally->seen += tally->label.size();
        });
        // Straight to the service, so that finished actions keep coming whatever the flag says;
        // a request that arrives while another runs is ignored by the service.
        if (i % 2 == 0) {
            services->StartAuthorizationUI();
        } else {
            services->SignOut();
        }
    }
    settle();
    int calls = 0;
    for (const auto& tally : tallies) {
        calls += tally->calls;
        EXPECT_EQ(tally->seen, tally->label.size() * tally->calls);
    }
    // Every finished action reached exactly one listener: the one registered at that moment.
    EXPECT_EQ(calls, static_cast<int>(services::androidLogCount(kTag, "Sign in finished with a result of 1") +
                                      services::androidLogCount(kTag, "Sign in finished with a result of -3")));
    EXPECT_GT(calls, 0);
}

TEST_F(StateManagerTest, FlagAndIdentityReadWhileAnswersArrive) {
    const std::regex playerId("id-[0-9]+"), playerName("Player [0-9]+");
    gpg::GameServices* services = StateManager::GetGameServices();
    const std::string startId = StateManager::GetPlayerID(), startName = StateManager::GetPlayerName();
    int odd = 0;
    for (int i = 0; i < 200; ++i) {
        script([&](auto& s) { s.player = gpg::Player("id-" + std::to_string(i), "Player " + std::to_string(i)); });
        services->StartAuthorizationUI();
        for (int read = 0; read < 50; ++read) {
            bool signedIn = StateManager::IsSignedIn();
            std::string id = StateManager::GetPlayerID(), name = StateManager::GetPlayerName();
            // Between two fetches each text is the whole of one of them, never a mix.
            if (id != startId && !std::regex_match(id, playerId)) ++odd;
            if (name != startName && !std::regex_match(name, playerName)) ++odd;
            (void)signedIn;
        }
        services->SignOut();
    }
    EXPECT_EQ(odd, 0);
    settle();

    // Once the answers have stopped, the last sign-in's player is the one kept.
    StateManager::SignOut();
    settle();
    ASSERT_FALSE(StateManager::IsSignedIn());
    const gpg::Player last = testPlayer();
    signInAs(last);
    EXPECT_TRUE(StateManager::IsSignedIn());
    EXPECT_EQ(StateManager::GetPlayerID(), last.Id());
    EXPECT_EQ(StateManager::GetPlayerName(), last.Name());
}

}  // namespace
