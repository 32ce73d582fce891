// The application's launch, background and foreground, and the activity's native methods.

#include "GameApplication.h"

#include <android/log.h>

#include <cmath>

#include "AppActivityBridge.h"
#include "Homepage.h"
#include "Splash.h"
#include "engine/view.h"
#include "gpg/android_support.h"
#include "gpg/backend.h"
#include "runner_fixture.h"
#include "services/android_log.h"
#include "services/deployment.h"
#include "services/overlays.h"

using namespace engine;
using gametest::RunnerTest;

// Launches the application and reads the outcome from the Director, the running scene and the
// recorded ad, audio and log calls. The launching tests first set what they vary, such as the
// view, the ad service's behaviour or the first screen, and then call
// applicationDidFinishLaunching. Much of that state is static and outlives a single test, so
// several tests clear or reset it before they count anything. Two tests at the end do without the
// fixture and cover the launch hook and the activity's native methods.
class LaunchTest : public RunnerTest {
protected:
    // Made anew for each test, as GoogleTest builds a fresh fixture object every time.
    GameApplication app;
};

TEST_F(LaunchTest, EveryScreenSizeGetsTheFullDesignAreaAtScaleOne) {
    // Two frames have the design's own 16:9 shape, the others are narrower, wider and upright. The
    // scale has to be the smaller of width / 1280 and height / 720: 800x480 gives 0.625 against
    // 0.667, so 0.625, and the design area covers 800x450 of the screen.
    for (Size frame : {Size(1920, 1080), Size(1280, 720), Size(800, 480), Size(2400, 1080), Size(1080, 2400)}) {
        // Every size starts from a reset Director, so the checks cannot pass on the view or scene
        // the previous size left behind.
        Director::getInstance()->reset();
        GLView* view = GLView::create("window");
        view->setFrameSize(frame.width, frame.height);
        Director::getInstance()->setOpenGLView(view);
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        Director* d = Director::getInstance();
        EXPECT_EQ(d->getOpenGLView(), view);  // the view that exists is kept
        EXPECT_EQ(d->getContentScaleFactor(), 1.0f);
        EXPECT_EQ(view->getDesignResolutionSize(), Size(1280, 720));
        EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::FIT_AND_EXTEND);
        // The whole design area is on the screen and meets two of its edges; the rest of the
        // screen is visible margin.
        EXPECT_LE(view->getScale() * 1280, frame.width + 0.01f);
        EXPECT_LE(view->getScale() * 720, frame.height + 0.01f);
        EXPECT_TRUE(std::abs(view->getScale() * 1280 - frame.width) < 0.01f ||
                    std::abs(view->getScale() * 720 - frame.height) < 0.01f);
        // The visible size is in design units and includes the margin: 2400x1080 at scale 1.5
        // shows 1600x720, and multiplying by the scale must give the frame again.
        EXPECT_NEAR(d->getVisibleSize().width * view->getScale(), frame.width, 0.05f);
        EXPECT_NEAR(d->getVisibleSize().height * view->getScale(), frame.height, 0.05f);
        // The expected value is the float 1/60 widened to double. The double 1.0 / 60 is a
        // slightly different number and would fail this exact comparison.
        EXPECT_EQ(d->getAnimationInterval(), static_cast<double>(1.0f / 60));
        EXPECT_FALSE(d->isDisplayStats());
        ASSERT_NE(d->getRunningScene(), nullptr);
        EXPECT_NE(dynamic_cast<Splash*>(d->getRunningScene()->getChildren().at(0).get()), nullptr)
            << "the launch opens on the splash";
    }
}

TEST_F(LaunchTest, LaunchMakesAViewWhenThereIsNoneAndStartsTheAdServiceInOrder) {
    Director::getInstance()->setOpenGLView(nullptr);
    firebase::admob::testing::clearCalls();
    app.applicationDidFinishLaunching();
    ASSERT_NE(Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->getTitle(), "Kavaroo");
    std::vector<std::string> order;
    // Banner calls are left out, so the list does not depend on what the screens do with banners.
    // Any other extra, absent or misplaced call fails the comparison below.
    for (const auto& c : firebase::admob::testing::calls())
        if (c.object != "BannerView") order.push_back(c.object + "." + c.method + "(" + c.args + ")");
    EXPECT_EQ(order,
              (std::vector<std::string>{"App.Create()", std::string("admob.Initialize(app_id=") + ADMOB_APP_ID + ")",
                                        "admob.Initialize()"}));
}

TEST_F(LaunchTest, NoAdsWithoutAnApplicationButTheGameStillStarts) {
    firebase::admob::testing::Behaviour noApp;
    noApp.appCreateFails = true;
    firebase::admob::testing::setBehaviour(noApp);
    app.applicationDidFinishLaunching();
    // The count goes by object and method name alone, so it covers both forms of Initialize, with
    // an app id and without.
    EXPECT_EQ(firebase::admob::testing::count("admob", "Initialize"), 0u);
    EXPECT_NE(Director::getInstance()->getRunningScene(), nullptr);
}

TEST_F(LaunchTest, AnUnknownFirstScreenIsAnErrorNeverAnotherScreen) {
    GameApplication::setFirstScene("moon");
    EXPECT_THROW(app.applicationDidFinishLaunching(), std::invalid_argument);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    // The name is set on the class and outlasts this test's app, so it is replaced here; otherwise
    // "moon" would still be set for a later launch.
    GameApplication::setFirstScene("");
}

TEST_F(LaunchTest, BackgroundStopsTheFrameLoopAndForegroundRestartsItTouchingNothingElse) {
    app.applicationDidFinishLaunching();
    driver().tap(0, {640, 400});
    frames(60);
    Scene* scene = Director::getInstance()->getRunningScene();
    // Taken before the first callback, so the equality at the end shows that neither callback, nor
    // the frames after them, made an audio call.
    size_t audioCalls = audio->calls().size();
    app.applicationDidEnterBackground();
    // frames returns how many frames really ran: none of the 10 asked for while the loop is
    // stopped, all 10 once it is restarted.
    EXPECT_EQ(frames(10), 0);
    app.applicationWillEnterForeground();
    EXPECT_EQ(frames(10), 10);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
    EXPECT_EQ(audio->calls().size(), audioCalls);
}

// The Play Games screens know nothing of the sound switch: the launch hands them the game's
// click, so their close button clicks as the menu's buttons do, and is as quiet with sound off.
TEST_F(LaunchTest, ThePlayGamesScreensCloseButtonClicksOnlyWhileSoundIsOn) {
    app.applicationDidFinishLaunching();
    gpg::LocalBackend backend((dataDir / "data").string());
    // The flag runs against its name: 0 means sound on and 1 means sound off.
    for (int32_t soundFlag : {0, 1}) {
        SCOPED_TRACE(soundFlag == 0 ? "sound on" : "sound off");
        Homepage::sound_flag = soundFlag;
        backend.showLeaderboard(LEADERBOARD_MILES, {});
        ASSERT_TRUE(services::serviceOverlayCoversScreen());
        // Cleared once the screen is open, so that only sounds made by the closing tap are
        // counted.
        audio->clear();
        driver().tap(5, {1280 - 24 - 32, 720 - 24 - 32});  // the close button, top right
        frames(2);
        EXPECT_FALSE(services::serviceOverlayCoversScreen());
        int clicks = 0;
        for (const auto& c : audio->calls())
            if (c.op == "playEffect" && c.file == "sound/button_sound.mp3") ++clicks;
        EXPECT_EQ(clicks, soundFlag == 0 ? 1 : 0);
    }
}

TEST_F(LaunchTest, GlContextAttributesAreEightBitColourDepth24Stencil8) {
    app.initGLContextAttrs();
    // The attributes are read back from GLView's static state, so this test needs neither a view
    // nor a launch.
    GLContextAttrs a = GLView::getGLContextAttrs();
    EXPECT_EQ(std::vector<int>({a.redBits, a.greenBits, a.blueBits, a.alphaBits, a.depthBits, a.stencilBits}),
              std::vector<int>({8, 8, 8, 8, 24, 8}));
}

TEST(LaunchHookTest, WritesOneDebugLineUnderMainAndCreatesTheApplication) {
    services::clearAndroidLog();
    applicationLaunchHook(nullptr);
    // The cast gives null both when no application exists and when it is of another class, so this
    // one check covers both.
    EXPECT_NE(dynamic_cast<GameApplication*>(Application::getInstance()), nullptr);
    EXPECT_EQ(services::androidLogCount("main", "applicationLaunchHook", ANDROID_LOG_DEBUG), 1u);
}

TEST(ActivityBridgeTest, EveryNativeMethodForwardsItsArgumentsUnchanged) {
    using Event = gpg::AndroidSupportCall::Event;
    // Made-up addresses that point at nothing: a forwarder may pass them on but must not follow
    // them. They differ from one another, so a bundle, intent or activity handed over in the wrong
    // place shows in the records.
    auto* env = reinterpret_cast<JNIEnv*>(0x1000);
    auto self = reinterpret_cast<jobject>(0x2000);  // ignored by every forwarder
    auto activity = reinterpret_cast<jobject>(0x3000);
    auto bundle = reinterpret_cast<jobject>(0x4000);
    auto intent = reinterpret_cast<jobject>(0x5000);
    gpg::AndroidSupport::clearRecordedCalls();
    Java_com_kavaroo_game_AppActivity_nativeOnActivityCreated(env, self, activity, bundle);
    Java_com_kavaroo_game_AppActivity_nativeOnActivityStarted(env, self, activity);
    Java_com_kavaroo_game_AppActivity_nativeOnActivityResumed(env, self, activity);
    Java_com_kavaroo_game_AppActivity_nativeOnActivityPaused(env, self, activity);
    Java_com_kavaroo_game_AppActivity_nativeOnActivityStopped(env, self, activity);
    Java_com_kavaroo_game_AppActivity_nativeOnActivitySaveInstanceState(env, self, activity, bundle);
    Java_com_kavaroo_game_AppActivity_nativeOnActivityDestroyed(env, self, activity);
    Java_com_kavaroo_game_AppActivity_nativeOnActivityResult(env, self, activity, 9001, -1, intent);
    Java_com_kavaroo_game_AppActivity_nativeOnActivityResult(env, self, activity, 7, 0, nullptr);
    // Builds the record a forwarder should leave. Arguments left out stand for null or 0, so
    // events without a bundle, codes or intent are expected to leave those fields empty.
    auto call = [&](Event e, jobject b = nullptr, int req = 0, int res = 0, jobject data = nullptr) {
        gpg::AndroidSupportCall c;
        c.event = e;
        c.env = env;
        c.activity = activity;
        c.bundle = b;
        c.requestCode = req;
        c.resultCode = res;
        c.intent = data;
        return c;
    };
    const std::vector<gpg::AndroidSupportCall> expected = {
        call(Event::Created, bundle),
        call(Event::Started),
        call(Event::Resumed),
        call(Event::Paused),
        call(Event::Stopped),
        call(Event::SaveInstanceState, bundle),
        call(Event::Destroyed),
        call(Event::ActivityResult, nullptr, 9001, -1, intent),
        call(Event::ActivityResult, nullptr, 7, 0, nullptr),
    };
    // Comparing whole lists checks the order and the number of calls as well as their fields.
    EXPECT_EQ(gpg::AndroidSupport::recordedCalls(), expected);
}
