#pragma once
// The menus played headless like the runner, with Play Games answered by the process's
// scripted backend and the activity's "callShare" counted. Each test starts signed out.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "Homepage.h"
#include "StateManager.h"
#include "play_games_fixture.h"
#include "runner_fixture.h"
#include "services/jni_helper.h"

namespace gametest {

class MenuTest : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        backend = playtest::backend();
        backend->setScript({});
        if (gpg::GameServices* s = StateManager::GetGameServices()) {
            playtest::settle();  // an earlier test's sign-in may still be on its way
            if (s->IsAuthorized()) s->SignOut();
            playtest::settle();
        }
        backend->clearRequests();
        shares = std::make_shared<std::atomic<int>>(0);
        auto counter = shares;
        services::JniHelper::registerStaticVoidMethod(services::kActivityClass, "callShare", [counter] { ++*counter; });
        watches = std::make_shared<std::atomic<int>>(0);
        auto watched = watches;
        services::JniHelper::registerStaticVoidMethod(services::kActivityClass, "watchBestRun",
                                                      [watched] { ++*watched; });
    }
    void TearDown() override {
        Homepage::best_run_to_watch = nullptr;
        services::JniHelper::clearRegisteredMethods();
        RunnerTest::TearDown();
    }

    // Builds a home menu scene and makes it the running one.
    Homepage* showHome() {
        engine::Scene* scene = Homepage::createScene();
        engine::Director::getInstance()->runWithScene(scene);
        home = dynamic_cast<Homepage*>(scene->getChildren().at(0).get());
        return home;
    }
    // The screen of the running scene, as its class.
    template <class Screen>
    Screen* running() const {
        return dynamic_cast<Screen*>(runningLayer());
    }
    void tapAt(engine::Vec2 p) {
        driver().tap(5, p);
        frames(2);
    }
    int clicks() const {
        int n = 0;
        for (const auto& c : audio->calls())
            if (c.op == "playEffect" && c.file == "sound/button_sound.mp3") ++n;
        return n;
    }
    size_t pendingTasks() const { return engine::Director::getInstance()->getScheduler()->pendingMainThreadTasks(); }
    // Waits (on this thread) until the service thread has queued `n` main-thread tasks.
    bool waitForTasks(size_t n) const {
        for (int i = 0; i < 20000 && pendingTasks() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pendingTasks() >= n;
    }

    std::shared_ptr<playtest::SettlingBackend> backend;
    std::shared_ptr<std::atomic<int>> shares;
    std::shared_ptr<std::atomic<int>> watches;  // "watchBestRun" of the activity
    Homepage* home = nullptr;
};

}  // namespace gametest
