/*
 * Pins down what the director does within a frame, how scene changes and fades play out over
 * counted frames, and how views map a window onto the design area. The director tests queue input
 * through the driver, run frames, and read the director's state in between. The view tests need no
 * fixture: they set a window size and a policy, then compare scale, visible part and point
 * conversions with worked figures.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions.h"
#include "engine/view.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

class DirectorTest : public EngineTest {};

TEST_F(DirectorTest, OneFrameRunsInputActionsCallbacksTasksThenSceneChangeAndRelease) {
    std::vector<std::string> order;
    struct Stepper : Node {
        std::vector<std::string>* order = nullptr;
        void update(float) override { order->push_back("callback"); }
    };
    struct Tracked : Node {
        std::vector<std::string>* order = nullptr;
        // The destructor writes through the pointer, so the vector must outlive the node. Here the
        // node dies in the second frame, while the vector is still in scope.
        ~Tracked() override { order->push_back("destroyed"); }
    };
    Stepper* stepper = makeNode<Stepper>();
    stepper->order = &order;
    scene->addChild(stepper);
    Tracked* doomed = makeNode<Tracked>();
    doomed->order = &order;
    scene->addChild(doomed);
    // Nothing is written to order in this frame, because the stepper's update is not scheduled
    // yet.
    frames(1);

    auto touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [&](Touch*, Event*) {
        order.push_back("input");
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, stepper);
    stepper->runAction(CallFunc::create([&] { order.push_back("action"); }));
    stepper->scheduleUpdate();
    Director::getInstance()->getScheduler()->runOnMainThread([&] {
        // The task takes the node out of the scene, but it is destroyed only at the release step
        // that ends the frame's work. Code later in the same frame can therefore still use the
        // pointer.
        order.push_back("task");
        doomed->removeFromParent();
        EXPECT_EQ(order.back(), "task");  // not destroyed yet
    });
    Scene* next = Scene::create();
    driver.touchDown(0, {5, 5});
    Director* d = Director::getInstance();
    // The renderer comes after the scene change, so it already sees the new scene in the frame
    // that asked for it.
    d->setFrameRenderer([&] { order.push_back(d->getRunningScene() == next ? "drawn next" : "drawn old"); });
    touch->onTouchEnded = nullptr;
    // The change is asked for in the action phase, yet the callback and the task of the old scene
    // still run: it is put off until they are done.
    stepper->runAction(CallFunc::create([&] { d->replaceScene(next); }));
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"input", "action", "callback", "task", "destroyed", "drawn next"}));
}

TEST_F(DirectorTest, FadeFreezesTheOutgoingSceneBlocksInputAndSwapsAtItsMidpoint) {
    Director* d = Director::getInstance();
    Node* mover = Node::create();
    scene->addChild(mover);
    // An endless move of one unit a frame, so a position that stays put can only mean that the
    // scene is frozen.
    mover->runAction(RepeatForever::create(MoveBy::create(1, {60, 0})));
    int touches = 0;
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++touches;
        return true;
    };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, mover);
    frames(1);

    Scene* next = Scene::create();
    int nextTouches = 0;
    auto l2 = EventListenerTouchOneByOne::create();
    l2->onTouchBegan = [&](Touch*, Event*) {
        ++nextTouches;
        return true;
    };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l2, next);
    // 0.3 s is 18 frames: the veil thickens over the first 9, the scenes swap on the ninth, and it
    // thins over the rest.
    d->replaceScene(next, 0.3);
    float x = mover->getPositionX();
    driver.touchDown(0, {1, 1});
    frames(1);
    EXPECT_FLOAT_EQ(mover->getPositionX(), x);  // frozen
    EXPECT_EQ(touches, 0);
    EXPECT_TRUE(d->isFading());
    EXPECT_EQ(d->getRunningScene(), scene);
    frames(7);  // 8 frames of 18: still the first half, the veil thickening
    EXPECT_EQ(d->getRunningScene(), scene);
    // After 8 of the 9 frames an even veil stands at about 0.89.
    EXPECT_GT(d->fadeAmount(), 0.8f);
    frames(1);  // the midpoint: the new scene runs under a full veil
    EXPECT_EQ(d->getRunningScene(), next);
    EXPECT_NEAR(d->fadeAmount(), 1.0f, 1e-3);
    driver.touchDown(1, {1, 1});
    // This makes 17 of 18 frames, so the new scene is shown but must still get no touches.
    frames(8);
    EXPECT_EQ(nextTouches, 0);
    EXPECT_TRUE(d->isFading());
    frames(1);
    EXPECT_FALSE(d->isFading());
    // A fresh touch id, since 0 and 1 were pressed during the fade and never lifted.
    driver.touchDown(2, {1, 1});
    frames(1);
    EXPECT_EQ(nextTouches, 1);
    EXPECT_EQ(touches, 0);
}

TEST_F(DirectorTest, SecondReplacementDuringAFadeReplacesItsTarget) {
    Director* d = Director::getInstance();
    // A scene lives in the release pool until the director holds it: make each one when it
    // is handed over.
    d->replaceScene(Scene::create(), 0.3);
    // Two frames is well before the midpoint at frame 9, so the first target has not been shown
    // and can simply be exchanged.
    frames(2);
    Scene* second = Scene::create();
    d->replaceScene(second, 0.3);
    // Twenty more frames cover a whole 18-frame fade, even counted from the second request.
    frames(20);
    EXPECT_EQ(d->getRunningScene(), second);
    EXPECT_FALSE(d->isFading());

    // Past the midpoint the shown scene itself gives way.
    Scene* third = Scene::create();
    d->replaceScene(third, 0.3);
    // Frame 12 lies between the midpoint at 9 and the end at 18, so third is shown but the veil is
    // not yet gone.
    frames(12);
    EXPECT_EQ(d->getRunningScene(), third);
    Scene* fourth = Scene::create();
    d->replaceScene(fourth, 0.3);
    frames(1);
    EXPECT_EQ(d->getRunningScene(), fourth);
    frames(10);
    // The fade is over 11 frames after the second request, too few for a new one of 18: a swap
    // past the midpoint does not start the fade afresh.
    EXPECT_FALSE(d->isFading());
}

TEST_F(DirectorTest, StoppedLoopRunsNoFramesAndEndStopsForGood) {
    Director* d = Director::getInstance();
    d->stopAnimation();
    // The count returned is of frames that really ran, so 0 shows that the loop refused them.
    EXPECT_EQ(frames(5), 0);
    d->startAnimation();
    EXPECT_EQ(frames(5), 5);
    d->end();
    EXPECT_EQ(frames(5), 0);
}

TEST(ViewTest, CoverAndCropScalesByTheLargerRatio) {
    struct Case {
        float w, h;
        float scale;
        Size visible;
        Vec2 origin;
    };
    // For 800x480 the ratios are 800 / 1280 = 0.625 and 480 / 720 = 0.6667. The larger wins, so
    // 800 / 0.6667 = 1200 units of width are visible and the missing 80 are split evenly, giving
    // an origin of 40.
    const Case cases[] = {
        {1920, 1080, 1.5f, {1280, 720}, {0, 0}},           {1280, 720, 1.0f, {1280, 720}, {0, 0}},
        {800, 480, 0.66666667f, {1200, 720}, {40, 0}},  // narrower: the sides are cut
        {2560, 1600, 2.2222223f, {1152, 720}, {64, 0}},    {1280, 1024, 1.4222223f, {900, 720}, {190, 0}},
        {2000, 720, 1.5625f, {1280, 460.8f}, {0, 129.6f}},  // wider: top and bottom are cut
    };
    for (const Case& c : cases) {
        GLView view("test");
        view.setFrameSize(c.w, c.h);
        view.setDesignResolutionSize(1280, 720, ResolutionPolicy::NO_BORDER);
        EXPECT_NEAR(view.getScale(), c.scale, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(view.getVisibleSize().width, c.visible.width, 0.05) << c.w;
        EXPECT_NEAR(view.getVisibleSize().height, c.visible.height, 0.05) << c.w;
        EXPECT_NEAR(view.getVisibleOrigin().x, c.origin.x, 0.05) << c.w;
        EXPECT_NEAR(view.getVisibleOrigin().y, c.origin.y, 0.05) << c.w;
        // The window's corners map onto the visible area's corners.
        Vec2 topLeft = view.windowToDesign({0, 0});
        // Window y runs down and design y runs up, so the window's zero corner maps to the top of
        // the visible area, not to its origin.
        EXPECT_NEAR(topLeft.x, c.origin.x, 0.05);
        EXPECT_NEAR(topLeft.y, c.origin.y + c.visible.height, 0.05);
        Vec2 back = view.designToWindow(topLeft);
        EXPECT_NEAR(back.x, 0, 1e-2);
        EXPECT_NEAR(back.y, 0, 1e-2);
    }
}

// Every screen shape shows the whole design area, scaled by the smaller ratio and centred; the
// margins belong to the visible area. Visible rects in design units, as (x, y, w, h).
TEST(ViewTest, FitAndExtendShowsTheWholeDesignAreaAndReportsTheMargins) {
    struct Case {
        float w, h;
        float scale;
        Rect visible;
    };
    // For the upright 1080x2400 the width decides: 1080 / 1280 = 0.84375. The height then shows
    // 2400 / 0.84375 = 2844.44 units, and (720 - 2844.44) / 2 = -1062.22 is its lower edge.
    // Negative origins are normal with this policy.
    const Case cases[] = {
        {1280, 720, 1.0f, {0, 0, 1280, 720}},
        {1920, 1080, 1.5f, {0, 0, 1280, 720}},
        {2400, 1080, 1.5f, {-160, 0, 1600, 720}},  // 20:9: margins left and right
        {2340, 1080, 1.5f, {-140, 0, 1560, 720}},
        {1600, 720, 1.0f, {-160, 0, 1600, 720}},
        {2048, 1536, 1.6f, {0, -120, 1280, 960}},                    // 4:3: margins above and below
        {800, 480, 0.625f, {0, -24, 1280, 768}},                     // 5:3
        {1080, 2400, 0.84375f, {0, -1062.2222f, 1280, 2844.4444f}},  // held upright
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        GLView view("test");
        view.setFrameSize(c.w, c.h);
        view.setDesignResolutionSize(1280, 720, ResolutionPolicy::FIT_AND_EXTEND);
        EXPECT_NEAR(view.getScale(), c.scale, 1e-5);
        const Rect v = view.getVisibleRect();
        EXPECT_NEAR(v.getMinX(), c.visible.getMinX(), 0.01);
        EXPECT_NEAR(v.getMinY(), c.visible.getMinY(), 0.01);
        EXPECT_NEAR(v.size.width, c.visible.size.width, 0.01);
        EXPECT_NEAR(v.size.height, c.visible.size.height, 0.01);
        EXPECT_EQ(view.getVisibleOrigin(), v.origin);
        EXPECT_EQ(view.getVisibleSize(), v.size);
        // The screen's corners are the visible area's corners...
        const Vec2 topLeft = view.windowToDesign({0, 0}), bottomRight = view.windowToDesign({c.w, c.h});
        EXPECT_NEAR(topLeft.x, v.getMinX(), 0.01);
        EXPECT_NEAR(topLeft.y, v.getMaxY(), 0.01);
        EXPECT_NEAR(bottomRight.x, v.getMaxX(), 0.01);
        EXPECT_NEAR(bottomRight.y, v.getMinY(), 0.01);
        // ...and the design area's corners are on the screen, one of its sides on an edge.
        const Vec2 designTopLeft = view.designToWindow({0, 720}), designBottomRight = view.designToWindow({1280, 0});
        EXPECT_GE(designTopLeft.x, -0.01f);
        EXPECT_GE(designTopLeft.y, -0.01f);
        EXPECT_LE(designBottomRight.x, c.w + 0.01f);
        EXPECT_LE(designBottomRight.y, c.h + 0.01f);
        // The smaller ratio makes one dimension fit exactly, so the margin is zero on at least one
        // axis.
        EXPECT_TRUE(std::abs(designTopLeft.x) < 0.01f || std::abs(designTopLeft.y) < 0.01f);
        // A point in the middle of the screen's left edge is the middle of the visible left edge.
        const Vec2 left = view.windowToDesign({0, c.h / 2});
        EXPECT_NEAR(left.x, v.getMinX(), 0.01);
        // Margins are equal on both sides, so the middle of the screen is the middle of the design
        // height, 720 / 2.
        EXPECT_NEAR(left.y, 360, 0.01);
        // An off-centre point would show a flipped axis or a lost offset that the centre could
        // hide.
        const Vec2 round = view.designToWindow(view.windowToDesign({c.w * 0.3f, c.h * 0.8f}));
        EXPECT_NEAR(round.x, c.w * 0.3f, 0.01);
        EXPECT_NEAR(round.y, c.h * 0.8f, 0.01);
    }
}

// The one function behind every view: the policies differ only in scale and visible part.
TEST(ViewTest, FitViewGivesEachPolicyItsScaleAndVisiblePart) {
    const Size design{1280, 720}, wide{2400, 1080};
    // The ratios are 2400 / 1280 = 1.875 and 1080 / 720 = 1.5. Covering takes the larger, which
    // leaves 1080 / 1.875 = 576 units of height and cuts 72 from the top and the bottom.
    const ViewFit cover = fitView(design, wide, ResolutionPolicy::NO_BORDER);
    EXPECT_FLOAT_EQ(cover.scale, 1.875f);
    EXPECT_EQ(cover.visible, Rect(0, 72, 1280, 576));
    const ViewFit bands = fitView(design, wide, ResolutionPolicy::SHOW_ALL);
    EXPECT_FLOAT_EQ(bands.scale, 1.5f);
    EXPECT_EQ(bands.visible, Rect(0, 0, 1280, 720));
    // The offset is in screen pixels: (2400 - 1280 * 1.5) / 2 = 240. The next policy has the same
    // offset but counts the bands as visible, which makes them 240 / 1.5 = 160 design units a
    // side.
    EXPECT_EQ(bands.offset, Vec2(240, 0));
    const ViewFit extend = fitView(design, wide, ResolutionPolicy::FIT_AND_EXTEND);
    EXPECT_EQ(extend.offset, bands.offset);
    EXPECT_EQ(extend.visible, Rect(-160, 0, 1600, 720));
    // A size that is zero, negative or not a number gives scale 1 and the plain design area, so no
    // caller divides by zero. NAN has its own case because it fails every ordered comparison,
    // including a check for zero or less.
    for (Size degenerate : {Size(0, 720), Size(2400, 0), Size(-5, 5), Size(NAN, 720)}) {
        const ViewFit f = fitView(design, degenerate, ResolutionPolicy::FIT_AND_EXTEND);
        EXPECT_EQ(f.scale, 1.0f);
        EXPECT_EQ(f.visible, Rect(0, 0, 1280, 720));
    }
}
