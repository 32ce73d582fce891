#pragma once
// The state manager over the scriptable Play Games backend. The service object lives for the
// whole process, as in the game, so every test starts from "made and signed out": the first
// test to need it runs Init, and SetUp signs out whatever an earlier test left signed in.
//
// settle() waits until the service thread has run every answer that is on its way: it sends
// barrier requests through the service's queue, one after another, each behind whatever the
// previous round let the service post (a sign-in answer posts the player fetch, whose answer
// posts the player handler).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "StateManager.h"
#include "gpg/gpg.h"
#include "services/android_log.h"
#include "services/jni_helper.h"

namespace statetest {

using namespace std::chrono_literals;
constexpr auto kTimeout = 20s;
constexpr const char* kTag = "TeapotNativeActivity";

// The scripted backend, plus a leaderboard whose screen answers at once and is not recorded:
// the barrier of settle().
class SettlingBackend : public gpg::ScriptedBackend {
public:
    static constexpr const char* kBarrier = "test-barrier";
    void showLeaderboard(const std::string& id, UIDone done) override {
        if (id == kBarrier) {
            done(gpg::UIStatus::VALID);
            return;
        }
        ScriptedBackend::showLeaderboard(id, std::move(done));
    }
};

// The one backend of the process's one service object.
inline std::shared_ptr<SettlingBackend> backend() {
    static auto made = [] {
        auto b = std::make_shared<SettlingBackend>();
        gpg::setServiceBackend(b);
        return b;
    }();
    return made;
}

inline gpg::AndroidPlatformConfiguration activityConfiguration() {
    gpg::AndroidPlatformConfiguration configuration;
    configuration.SetActivity(services::JniHelper::getActivity());
    return configuration;
}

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

// Lines of the state manager's tag, in order.
inline std::vector<std::string> stateLines() {
    std::vector<std::string> out;
    for (const auto& line : services::androidLogLines()) {
        if (line.tag == kTag) out.push_back(line.text);
    }
    return out;
}

inline size_t stateLineCount(const std::string& text) {
    return services::androidLogCount(kTag, text, 4);
}

inline void settle() {
    gpg::GameServices* services = StateManager::GetGameServices();
    ASSERT_NE(services, nullptr);
    for (int round = 0; round < 6; ++round) {
        auto reached = std::make_shared<std::promise<void>>();
        std::future<void> done = reached->get_future();
        services->Leaderboards().ShowUI(SettlingBackend::kBarrier,
                                        [reached](const gpg::UIStatus&) { reached->set_value(); });
        ASSERT_EQ(done.wait_for(kTimeout), std::future_status::ready);
    }
}

class StateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend()->setScript({});
        if (!StateManager::GetGameServices()) {
            auto configuration = activityConfiguration();
            StateManager::Init(configuration);
        }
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
