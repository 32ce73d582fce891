// The sign-in panel that the home menu is built on: its nodes, the sign-in request when the
// menu is shown, the "Sign In" item and the status tasks handed to the main thread.

#include "BaseScene.h"
#include "menu_fixture.h"

using namespace engine;
using gametest::MenuTest;
using namespace std::chrono_literals;

namespace {
// Shows the panel on its own through showPanel() or inside the home menu through showHome(), then
// compares the requests that reach the backend with the tasks that wait for the main thread. A
// frame runs the waiting tasks, so tasks are counted before the next frame, and a frame between
// steps brings the count back to zero. Where the moment of an answer matters, the backend is held
// first and released once the state before the answer has been checked.
BaseScene* showPanel() {
    Scene* scene = BaseScene::createScene();
    Director::getInstance()->runWithScene(scene);
    return dynamic_cast<BaseScene*>(scene->getChildren().at(0).get());
}
}  // namespace

TEST_F(MenuTest, PanelHasTheSignInItemAndThreeEmptyLabels) {
    BaseScene* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    auto* caption = dynamic_cast<Label*>(panel->connectItem->getLabel());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "Sign In");
    Node* menu = panel->connectItem->getParent();
    EXPECT_EQ(menu->getParent(), panel);
    // This gives (1180, 670), and with the item at the menu's origin it is also the point that the
    // other tests tap.
    EXPECT_EQ(menu->getPosition(), Vec2(1280 - 100, 720 - 50));
    EXPECT_EQ(panel->connectItem->getPosition(), Vec2(0, 0)) << "the one item centred on the menu";

    struct Expected {
        Label* label;
        Vec2 anchor, position;
    };
    // The top label is centred on (640, 670). The lower two are placed by their lower left corner,
    // so the right one starts at x 1080 and has 200 units to the edge.
    for (const Expected& e :
         {Expected{panel->topLabel, {0.5f, 0.5f}, {640, 720 - 50}}, Expected{panel->lowerLeftLabel, {0, 0}, {200, 30}},
          Expected{panel->lowerRightLabel, {0, 0}, {1280 - 200, 65}}}) {
        ASSERT_NE(e.label, nullptr);
        EXPECT_EQ(e.label->getString(), "");
        EXPECT_EQ(e.label->getFontFile(), "arial.ttf");
        EXPECT_EQ(e.label->getFontSize(), 32);
        EXPECT_EQ(e.label->getHorizontalAlignment(), TextHAlignment::LEFT);
        EXPECT_EQ(e.label->getVerticalAlignment(), TextVAlignment::TOP);
        EXPECT_EQ(e.label->getAnchorPoint(), e.anchor);
        EXPECT_EQ(e.label->getPosition(), e.position);
        EXPECT_EQ(e.label->getParent(), panel);
    }
    EXPECT_EQ(panel->services, StateManager::GetGameServices());
    EXPECT_NE(panel->services, nullptr);
}

TEST_F(MenuTest, ShowingTheMenuSignedOutAsksForSignInAndSignedInOnlyQueuesATask) {
    ASSERT_FALSE(StateManager::IsSignedIn());
    showHome();
    ASSERT_TRUE(backend->waitForRequests(1, 20s));
    playtest::settle();
    EXPECT_EQ(backend->requests().at(0), "signIn") << "the sign-in screen, at once";
    ASSERT_TRUE(StateManager::IsSignedIn());
    // Runs what the first sign-in queued, so that the count after the second showHome() starts
    // from zero.
    frames(1);
    ASSERT_EQ(pendingTasks(), 0u);

    backend->clearRequests();
    showHome();  // again, as after a run
    EXPECT_EQ(pendingTasks(), 1u) << "one status task";
    playtest::settle();
    for (const std::string& r : backend->requests()) EXPECT_NE(r, "signIn");
    frames(1);
    EXPECT_EQ(pendingTasks(), 0u) << "the task runs on the next tick";
}

TEST_F(MenuTest, SignInItemSignsOutWhenAuthorisedAndInOtherwiseEachAnswerOneTask) {
    showHome();
    ASSERT_TRUE(backend->waitForRequests(1, 20s));
    playtest::settle();
    frames(1);
    ASSERT_TRUE(home->services->IsAuthorized());

    struct Step {
        const char* request;
        bool authorizedAfter;
    };
    // The order matters: the menu starts authorised, so the first tap signs out, and only then can
    // the same item sign in.
    for (const Step& s : {Step{"signOut", false}, Step{"signIn", true}}) {
        SCOPED_TRACE(s.request);
        backend->clearRequests();
        ASSERT_EQ(pendingTasks(), 0u);
        backend->hold();  // the answer waits until the tap's frame is over
        tapAt({1180, 670});
        ASSERT_TRUE(backend->waitForRequests(1, 20s));
        EXPECT_EQ(backend->requests().at(0), s.request);
        // The tap's own status task has run in the tap's frame; the finished action that the
        // service reports queues one more.
        EXPECT_EQ(pendingTasks(), 0u);
        backend->release();
        // The first task arriving does not rule out a second one close behind; settling before the
        // count makes it mean exactly one.
        ASSERT_TRUE(waitForTasks(1));
        playtest::settle();
        EXPECT_EQ(pendingTasks(), 1u);
        EXPECT_EQ(home->services->IsAuthorized(), s.authorizedAfter);
        EXPECT_EQ(StateManager::IsSignedIn(), s.authorizedAfter);
        EXPECT_EQ(dynamic_cast<Label*>(home->connectItem->getLabel())->getString(), "Sign In");
        // Empties the queue, which the next step requires to be zero before its tap.
        frames(1);
    }
}

TEST_F(MenuTest, OneFinishedAuthorisationQueuesExactlyOneTask) {
    // Held before the menu is shown, because showing it already sends the request and a quick
    // answer could queue its task before the first count.
    backend->hold();
    showHome();
    ASSERT_TRUE(backend->waitForRequests(1, 20s));
    EXPECT_EQ(pendingTasks(), 0u) << "nothing before the answer";
    backend->release();
    ASSERT_TRUE(waitForTasks(1));
    playtest::settle();
    EXPECT_EQ(pendingTasks(), 1u);
    frames(1);
    EXPECT_EQ(pendingTasks(), 0u);
}

TEST_F(MenuTest, WithoutAServiceObjectThePanelAsksNothing) {
    BaseScene* panel = showPanel();
    // Lets any answer to the panel's first showing arrive and run, so that nothing late is counted
    // after the pointer is cleared.
    playtest::settle();
    frames(1);
    backend->clearRequests();
    panel->services = nullptr;  // as when no service object could be made
    tapAt({1180, 670});
    // Called directly as well as through the tap, so both ways in are tried with a null service.
    panel->updateConnectionStatus();
    EXPECT_EQ(pendingTasks(), 0u);
    playtest::settle();
    EXPECT_TRUE(backend->requests().empty());
}
