// The splash screen: two turns of the loading mark, then one fade into the home menu.

#include "Splash.h"

#include "engine/headless.h"
#include "engine/view.h"
#include "menu_fixture.h"

using namespace engine;
using gametest::MenuTest;

namespace {
Sprite* onlySprite(Node* root, const std::string& picture) {
    std::vector<Sprite*> found = findSpritesByPicture(root, picture);
    return found.size() == 1 ? found[0] : nullptr;
}
}  // namespace

TEST_F(MenuTest, SplashTurnsTheMarkTwiceThenFadesIntoTheHomeMenuOnce) {
    Director* director = Director::getInstance();
    Scene* scene = Splash::createScene();
    director->runWithScene(scene);
    Sprite* picture = onlySprite(scene, "Splash-screen.png");
    Sprite* mark = onlySprite(scene, "load.png");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(picture->getPosition(), Vec2(640, 360));
    EXPECT_EQ(picture->getLocalZOrder(), 0);
    EXPECT_EQ(mark->getLocalZOrder(), 1);
    EXPECT_FLOAT_EQ(mark->getScaleX(), 0.6f);
    EXPECT_EQ(mark->getPosition(), Vec2(640, 288));
    const Vec2 start = mark->getPosition();
    std::shared_ptr<Node> keep = mark->shared_from_this();  // to look at it once removed

    frames(72);
    EXPECT_NEAR(mark->getRotation(), 360, 1e-3) << "one turn in 1.2 s";
    frames(71);
    EXPECT_NE(mark->getParent(), nullptr) << "still turning at frame 143";
    EXPECT_EQ(logCount("init"), 0);
    EXPECT_FALSE(director->isFading());

    frames(1);  // frame 144: 2.4 s after set-up
    EXPECT_EQ(mark->getParent(), nullptr) << "the mark is removed";
    EXPECT_EQ(mark->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(mark->getRotation(), 720, 1e-3);
    EXPECT_EQ(mark->getPosition(), start) << "it ends where it started";
    EXPECT_EQ(logCount("init"), 1) << "the home menu is built at once";
    EXPECT_TRUE(director->isFading());

    // A fade of 1.0 s: the home menu takes over at its midpoint and the veil is gone after it.
    int fadeFrames = 1;
    while (director->isFading() && fadeFrames < 200) {
        frames(1);
        ++fadeFrames;
    }
    EXPECT_EQ(fadeFrames, 60);
    EXPECT_NE(running<Homepage>(), nullptr);
    frames(300);
    EXPECT_EQ(logCount("init"), 1) << "exactly one home menu";
}

// The mark stands two fifths of the way up what the view shows: a cropped view moves it with
// the crop; a view that shows the whole area and margins beyond it moves it with the margins
// (264 on a 4:3 screen, where 960 units of height show from y -120).
TEST_F(MenuTest, SplashPictureKeepsTheDesignCentreWhileTheMarkFollowsTheVisibleArea) {
    struct Case {
        Size frame;
        ResolutionPolicy policy;
        Vec2 mark;
    };
    const Case cases[] = {
        {{2400, 1080}, ResolutionPolicy::NO_BORDER, {640, 72 + 576 / 2.5f}},  // top and bottom cut
        {{1280, 1024}, ResolutionPolicy::NO_BORDER, {640, 288}},              // sides cut
        {{2400, 1080}, ResolutionPolicy::FIT_AND_EXTEND, {640, 288}},         // side margins only
        {{1024, 768}, ResolutionPolicy::FIT_AND_EXTEND, {640, 264}},
        {{2048, 1536}, ResolutionPolicy::FIT_AND_EXTEND, {640, 264}},
        {{1080, 2400}, ResolutionPolicy::FIT_AND_EXTEND, {640, 360 - 1280 * (2400 / 1080.0f) / 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        GLView* view = GLView::create("phone");
        view->setFrameSize(c.frame.width, c.frame.height);
        view->setDesignResolutionSize(1280, 720, c.policy);
        Director::getInstance()->setOpenGLView(view);
        Scene* scene = Splash::createScene();
        ASSERT_NE(onlySprite(scene, "Splash-screen.png"), nullptr);
        EXPECT_EQ(onlySprite(scene, "Splash-screen.png")->getPosition(), Vec2(640, 360));
        const Vec2 mark = onlySprite(scene, "load.png")->getPosition();
        EXPECT_FLOAT_EQ(mark.x, c.mark.x);
        EXPECT_FLOAT_EQ(mark.y, c.mark.y);
    }
}
