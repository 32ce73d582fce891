#pragma once
// The state manager over the scriptable Play Games backend. The service object lives for the
// whole process, as in the game, so every test starts from "made and signed out": the first
// test to need it runs Init, and SetUp signs out whatever an earlier test left signed in.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "../play_games_fixture.h"

namespace statetest {

using namespace playtest;

// What the listener saw, with the state manager's flag and identity at that moment.
struct Heard {
    gpg::AuthOperation operation;
    gpg::AuthStatus status;
    bool signedIn;
    std::string playerId;
};

class Listener {
public:
    void operator()(gpg::AuthOperation operation, gpg::AuthStatus status) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            heard_.push_back({operation, status, StateManager::IsSignedIn(), StateManager::GetPlayerID()});
        }
        changed_.notify_all();
    }
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kTimeout, [&] { return heard_.size() >= count; });
    }
    std::vector<Heard> heard() {
        std::lock_guard<std::mutex> lock(mutex_);
        return heard_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Heard> heard_;
};

inline size_t stateLineCount(const std::string& text) {
    return services::androidLogCount(kTag, text, 4);
}

class StateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend()->setScript({});
        ensureInit();
        ASSERT_NE(StateManager::GetGameServices(), nullptr);
        StateManager::setCallback({});
        StateManager::SignOut();
        settle();
        ASSERT_FALSE(StateManager::GetGameServices()->IsAuthorized());
        backend()->clearRequests();
        services::clearAndroidLog();
        listener = std::make_shared<Listener>();
        StateManager::setCallback([l = listener](gpg::AuthOperation op, gpg::AuthStatus s) { (*l)(op, s); });
    }
    void TearDown() override { StateManager::setCallback({}); }

    // A player of this test's own, so that no earlier test's identity can pass for it.
    static gpg::Player testPlayer(const std::string& suffix = "") {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return gpg::Player("id-" + name + suffix, "Name " + name + suffix);
    }
    static void script(std::function<void(gpg::ScriptedBackend::Script&)> change) {
        gpg::ScriptedBackend::Script s = backend()->script();
        change(s);
        backend()->setScript(s);
    }
    // Signs in through the state manager and waits until the player has come.
    void signInAs(const gpg::Player& player) {
        script([&](auto& s) {
            s.signInStatus = gpg::AuthStatus::VALID;
            s.fetchStatus = gpg::ResponseStatus::VALID;
            s.player = player;
        });
        size_t before = listener->heard().size();
        StateManager::SignIn();
        ASSERT_TRUE(listener->waitFor(before + 1));
        settle();
    }

    std::shared_ptr<Listener> listener;
};

}  // namespace statetest
