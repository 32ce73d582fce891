// The one notice line above the game: how long it shows, in frames run whether or not they
// are drawn, and its replacement.

#include <gtest/gtest.h>

#include <thread>

#include "engine/director.h"
#include "engine/scene.h"
#include "recording_canvas.h"
#include "services/overlays.h"

using services::test::RecordingCanvas;

namespace {

class NoticeTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::getInstance()->reset(); }
    void TearDown() override {
        frames(200);  // no notice left for the next test
        engine::Director::getInstance()->reset();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop();
    }
    static bool drawsSomething() {
        RecordingCanvas canvas;
        services::drawServiceOverlays(canvas);
        return !canvas.quads().empty();
    }
};

TEST_F(NoticeTest, ShowsForThreeSecondsOfFramesRunDrawnOrNot) {
    services::showNotice("FIRST");
    EXPECT_EQ(services::currentNotice(), "");  // it starts with the frame's queued tasks
    frames(1);
    EXPECT_EQ(services::currentNotice(), "FIRST");
    EXPECT_TRUE(drawsSomething());
    // A headless run draws only its screenshots: the frames between count all the same. It
    // shows in the frame that took it and the 179 after.
    frames(179);
    EXPECT_EQ(services::currentNotice(), "FIRST");
    frames(1);
    EXPECT_EQ(services::currentNotice(), "");
    EXPECT_FALSE(drawsSomething());
}

// A notice tells of its screen: the next screen does not carry it ("SIGNED IN" over the run's
// tap to start), while one asked for during the fade is the next screen's own.
TEST_F(NoticeTest, EndsWhenAnotherScreenTakesOverAndBelongsToTheScreenAFadeLeadsTo) {
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(engine::Scene::create());
    services::showNotice("SIGNED IN");
    frames(1);
    EXPECT_EQ(services::currentNotice(), "SIGNED IN");
    director->replaceScene(engine::Scene::create(), 0.3);
    frames(5);
    EXPECT_EQ(services::currentNotice(), "SIGNED IN") << "over the outgoing screen while it fades out";
    services::showNotice("DEMO");
    frames(20);
    ASSERT_FALSE(director->isFading());
    EXPECT_EQ(services::currentNotice(), "DEMO");
    EXPECT_TRUE(drawsSomething());

    services::showNotice("SIGNED IN");
    frames(1);
    director->replaceScene(engine::Scene::create());
    frames(1);
    EXPECT_EQ(services::currentNotice(), "");
    EXPECT_FALSE(drawsSomething());
}

TEST_F(NoticeTest, ANewOneReplacesTheOneShowingWithItsOwnThreeSeconds) {
    services::showNotice("FIRST");
    frames(100);
    services::showNotice("SECOND");
    frames(1);
    EXPECT_EQ(services::currentNotice(), "SECOND");
    frames(179);
    EXPECT_EQ(services::currentNotice(), "SECOND");
    frames(1);
    EXPECT_EQ(services::currentNotice(), "");
}

// Not in a build without threads (the web build), which has no service thread.
#if !defined(KAVAROO_NO_THREADS)
TEST_F(NoticeTest, AskedOnAServiceThreadItShowsFromTheNextFrameAndTakesNoTouch) {
    std::thread service([] { services::showNotice("THIRD"); });
    service.join();
    frames(1);
    EXPECT_EQ(services::currentNotice(), "THIRD");
    EXPECT_FALSE(services::handleServiceOverlayTouch({640, 122}));
    EXPECT_FALSE(services::serviceOverlayCoversScreen());
}
#endif

}  // namespace
