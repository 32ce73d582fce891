#pragma once
// The process's one Play Games service over the scriptable backend, for tests of the state
// manager and of the screens that report through it.
//
// settle() waits until the service thread has run every answer that is on its way: it sends
// barrier requests through the service's queue, one after another, each behind whatever the
// previous round let the service post (a sign-in answer posts the player fetch, whose answer
// posts the player handler).

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "StateManager.h"
#include "gpg/gpg.h"
#include "services/android_log.h"
#include "services/jni_helper.h"

namespace playtest {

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

// The one backend of the process's one service object; set before any Init.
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

// Makes the service object unless an earlier test of this process has.
inline void ensureInit() {
    backend();
    if (StateManager::GetGameServices()) return;
    auto configuration = activityConfiguration();
    StateManager::Init(configuration);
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

// Lines of the state manager's tag, in order.
inline std::vector<std::string> stateLines() {
    std::vector<std::string> out;
    for (const auto& line : services::androidLogLines()) {
        if (line.tag == kTag) out.push_back(line.text);
    }
    return out;
}

}  // namespace playtest
