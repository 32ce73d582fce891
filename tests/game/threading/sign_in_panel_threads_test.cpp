// The home menu gives way to a run while the Play Games service is still answering: a report
// that arrives after the menu's sign-in panel has gone must reach nothing of it.

#include <gtest/gtest.h>

#include <thread>

#include "engine/scene.h"
#include "menu_fixture.h"

using namespace engine;
using gametest::MenuTest;
using namespace std::chrono_literals;

TEST_F(MenuTest, AnswersAfterThePanelIsGoneReachNothing) {
    gpg::ScriptedBackend::Script stayOut;
    stayOut.signInStatus = gpg::AuthStatus::ERROR_CANCELED;  // every menu asks again
    backend->setScript(stayOut);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        backend->clearRequests();
        backend->hold();
        showHome();
        ASSERT_TRUE(backend->waitForRequests(1, 20s));
        std::weak_ptr<Node> panel = home->shared_from_this();
        Director::getInstance()->replaceScene(Scene::create());
        // Half the rounds answer while the panel is being destroyed, half after it has gone.
        std::thread answer;
        if (round % 2 == 0) answer = std::thread([this] { backend->release(); });
        frames(2);
        ASSERT_TRUE(panel.expired()) << "the menu is destroyed";
        if (round % 2 == 1) backend->release();
        if (answer.joinable()) answer.join();
        playtest::settle();
        frames(2);  // tasks queued before the panel went run here and find it gone
        EXPECT_EQ(pendingTasks(), 0u);
    }
}

TEST_F(MenuTest, MenusComeAndGoWhileTheServiceReportsInALoop) {
    // Sign-ins and sign-outs finish one after another on the service thread while the main
    // thread keeps building and dropping home menus, each replacing the listener.
    showHome();
    ASSERT_TRUE(backend->waitForRequests(1, 20s));
    playtest::settle();
    std::atomic<bool> stop{false};
    std::thread reporter([&] {
        while (!stop) {
            gpg::GameServices* s = StateManager::GetGameServices();
            if (s->IsAuthorized())
                s->SignOut();
            else
                s->StartAuthorizationUI();
            std::this_thread::sleep_for(1ms);
        }
    });
    for (int i = 0; i < 60; ++i) {
        Director::getInstance()->replaceScene(Homepage::createScene());
        frames(2);
    }
    stop = true;
    reporter.join();
    playtest::settle();
    frames(2);
    EXPECT_NE(running<Homepage>(), nullptr);
    EXPECT_EQ(pendingTasks(), 0u);
}
