// The advertising stand-in: futures completing on the main thread, the call record, the
// banner and interstitial placeholders and their hiding.

#include "firebase/admob.h"

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/headless.h"
#include "engine/scene.h"
#include "firebase/admob/testing.h"
#include "recording_canvas.h"
#include "services/deployment.h"
#include "services/jni_helper.h"
#include "services/overlays.h"

namespace admob = firebase::admob;
using admob::testing::Call;
using services::test::RecordingCanvas;

namespace {

// The director and the advertising record are shared by the whole process. Resetting both before
// and after each test restarts frame counts, call counts and instance numbers, and leaves nothing
// behind for the next test.
class AdmobTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        admob::testing::reset();
        admob::testing::setBehaviour(admob::testing::uncapped());  // the cap has a test of its own
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        admob::testing::reset();
    }
    static void frame() { engine::Director::getInstance()->mainLoop(); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Starts from the uncapped behaviour and changes only the delay, so a test of timing does not
    // meet the frequency cap.
    static void setFrames(int n) {
        admob::testing::Behaviour b = admob::testing::uncapped();
        b.completionFrames = n;
        admob::testing::setBehaviour(b);
    }
    // Initialises and loads a banner as the runner does, and shows it at the top.
    static void bringUp(admob::BannerView& banner) {
        // The first frame completes the initialisation, which loading needs, and the second
        // completes the load. This relies on the default delay of one frame. Another test checks
        // the order of these calls, so changing it here breaks that test.
        banner.Initialize(services::JniHelper::getActivity(), BANNER_AD_UNIT, {admob::kAdSizeStandard, 320, 40});
        frame();
        banner.MoveTo(admob::BannerView::kPositionTop);
        banner.Show();
        banner.LoadAd({});
        frame();
    }
    // Stops at a loaded ad and does not show it: each test calls Show itself and checks the
    // result.
    static void bringUp(admob::InterstitialAd& ad) {
        ad.Initialize(services::JniHelper::getActivity(), INTERSTITIAL_AD_UNIT);
        frame();
        ad.LoadAd({});
        frame();
    }
};

TEST_F(AdmobTest, DefaultFutureIsInvalid) {
    firebase::Future<void> none;
    EXPECT_EQ(none.status(), firebase::kFutureStatusInvalid);
    EXPECT_EQ(none.error(), 0);
    EXPECT_STREQ(none.error_message(), "");
}

// Status 1 until the completion frame's main-thread step, 0 from then on.
TEST_F(AdmobTest, InitializeCompletesAfterTheConfiguredFrames) {
    struct Case {
        int completionFrames;
        int framesUntilComplete;  // -1: never
    };
    // With 0 the future is complete as soon as the call returns; with -1 it stays pending for
    // good.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{-1, -1}}) {
        SCOPED_TRACE(c.completionFrames);
        engine::Director::getInstance()->reset();
        setFrames(c.completionFrames);
        admob::BannerView banner;
        auto f =
            banner.Initialize(services::JniHelper::getActivity(), BANNER_AD_UNIT, {admob::kAdSizeStandard, 320, 40});
        // The status is read before each frame, so round 0 sees it straight after the call. With a
        // delay of 3, rounds 0 to 2 find it pending and rounds 3 to 5 complete.
        for (int ran = 0; ran <= 5; ++ran) {
            bool complete = c.framesUntilComplete >= 0 && ran >= c.framesUntilComplete;
            EXPECT_EQ(f.status(), complete ? firebase::kFutureStatusComplete : firebase::kFutureStatusPending)
                << "after " << ran << " frames";
            // The object's last result must agree with the future it handed out at every step, not
            // just at the end.
            EXPECT_EQ(banner.InitializeLastResult().status(), f.status());
            frame();
        }
    }
}

TEST_F(AdmobTest, ServiceInitializeIsRecordedAndCompletes) {
    firebase::App* app = firebase::App::Create(firebase::AppOptions{}, services::JniHelper::getEnv(),
                                               services::JniHelper::getActivity());
    ASSERT_NE(app, nullptr);
    auto withId = admob::Initialize(*app, ADMOB_APP_ID);
    auto plain = admob::Initialize(*app);
    EXPECT_EQ(withId.status(), firebase::kFutureStatusPending);
    frame();
    EXPECT_EQ(withId.status(), firebase::kFutureStatusComplete);
    EXPECT_EQ(plain.status(), firebase::kFutureStatusComplete);
    EXPECT_EQ(withId.error(), 0);

    auto calls = admob::testing::calls();
    // Creating the app is recorded too, ahead of the two Initialize calls.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].object, "App");
    // Pointers are kept as handles apart from the argument text, so a test can check that the very
    // same environment and activity arrived, in that order.
    EXPECT_EQ(calls[0].handles,
              (std::vector<const void*>{services::JniHelper::getEnv(), services::JniHelper::getActivity()}));
    EXPECT_EQ(calls[1].args, std::string("app_id=") + ADMOB_APP_ID);
    EXPECT_EQ(calls[2].method, "Initialize");
    EXPECT_EQ(calls[2].args, "");
}

TEST_F(AdmobTest, AppCreationCanBeMadeToFail) {
    admob::testing::Behaviour b = admob::testing::uncapped();
    b.appCreateFails = true;
    admob::testing::setBehaviour(b);
    EXPECT_EQ(firebase::App::Create({}, services::JniHelper::getEnv(), services::JniHelper::getActivity()), nullptr);
    // The call is recorded even though it returned null.
    EXPECT_EQ(admob::testing::count("App", "Create"), 1u);
}

// The runner's per-frame check relies on this: invalid before LoadAd, never invalid after it.
TEST_F(AdmobTest, LoadAdLeavesTheInvalidStatusAtOnce) {
    // With two frames of delay there is a frame in which the load is still pending and can be
    // observed.
    setFrames(2);
    admob::BannerView banner;
    banner.Initialize(services::JniHelper::getActivity(), BANNER_AD_UNIT, {admob::kAdSizeStandard, 320, 40});
    frames(2);
    ASSERT_EQ(banner.InitializeLastResult().status(), firebase::kFutureStatusComplete);
    EXPECT_EQ(banner.LoadAdLastResult().status(), firebase::kFutureStatusInvalid);
    banner.LoadAd({});
    EXPECT_EQ(banner.LoadAdLastResult().status(), firebase::kFutureStatusPending);
    frame();
    EXPECT_EQ(banner.LoadAdLastResult().status(), firebase::kFutureStatusPending);
    frame();
    EXPECT_EQ(banner.LoadAdLastResult().status(), firebase::kFutureStatusComplete);
    EXPECT_EQ(banner.LoadAdLastResult().error(), 0);
}

TEST_F(AdmobTest, ScriptedFailuresCompleteWithTheirError) {
    struct Case {
        int initializeError, loadError;
        int wantInit, wantLoad;
    };
    // The third case scripts no load error, yet the load fails: an ad whose initialisation failed
    // refuses to load with its own error.
    for (Case c : {Case{0, 0, 0, 0}, Case{0, admob::kAdMobErrorNoFill, 0, admob::kAdMobErrorNoFill},
                   Case{admob::kAdMobErrorInternal, 0, admob::kAdMobErrorInternal, admob::kAdMobErrorUninitialized}}) {
        admob::testing::Behaviour b = admob::testing::uncapped();
        b.initializeError = c.initializeError;
        b.loadError = c.loadError;
        admob::testing::setBehaviour(b);
        admob::InterstitialAd ad;
        bringUp(ad);
        EXPECT_EQ(ad.InitializeLastResult().status(), firebase::kFutureStatusComplete);
        EXPECT_EQ(ad.InitializeLastResult().error(), c.wantInit);
        EXPECT_EQ(ad.LoadAdLastResult().status(), firebase::kFutureStatusComplete);
        EXPECT_EQ(ad.LoadAdLastResult().error(), c.wantLoad);
        if (c.wantInit) {
            EXPECT_STRNE(ad.InitializeLastResult().error_message(), "");
        }
        // Only a loaded ad shows.
        int wantShow = c.wantInit ? admob::kAdMobErrorUninitialized : c.wantLoad ? admob::kAdMobErrorNotLoaded : 0;
        // A failed initialisation counts before a failed load: the third case gives Uninitialized,
        // the second NotLoaded, and only the first shows.
        EXPECT_EQ(ad.Show().error(), wantShow);
    }
}

TEST_F(AdmobTest, BannerCallsAreRecordedInOrderWithTheirArguments) {
    admob::BannerView banner;
    bringUp(banner);
    banner.Hide();

    auto calls = admob::testing::calls();
    // bringUp makes four calls and Hide is the fifth. Constructing the banner and running frames
    // add nothing to the record.
    ASSERT_EQ(calls.size(), 5u);
    std::vector<std::pair<std::string, std::string>> got;
    for (const Call& c : calls) {
        EXPECT_EQ(c.object, "BannerView");
        // Instance numbers start at 1 after the reset in SetUp.
        EXPECT_EQ(c.instance, 1);
        got.emplace_back(c.method, c.args);
    }
    std::vector<std::pair<std::string, std::string>> want = {
        {"Initialize", std::string("ad_unit=") + BANNER_AD_UNIT + " size=320x40 type=0"},
        {"MoveTo", "position=0"},
        {"Show", ""},
        {"LoadAd", ""},
        {"Hide", ""},
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(calls[0].handles, std::vector<const void*>{services::JniHelper::getActivity()});
    EXPECT_EQ(admob::testing::count("BannerView", "LoadAd"), 1u);

    admob::BannerView second;
    second.Show();
    // Numbers are given per object, so calls of two banners can be told apart in the record.
    EXPECT_EQ(admob::testing::calls().back().instance, 2);
}

// The result screen shows and loads its interstitial every frame: the record keeps only the
// newest calls, in order, while the counts stay exact.
TEST_F(AdmobTest, TheCallRecordKeepsTheNewestCallsAndExactCounts) {
    admob::InterstitialAd ad;
    ad.Initialize(services::JniHelper::getActivity(), INTERSTITIAL_AD_UNIT);
    // Two calls per frame make six times as many as the record keeps, so it wraps several times
    // and Initialize has long been pushed out when its count is checked.
    constexpr size_t kFrames = 3 * admob::testing::kKeptCalls;
    for (size_t i = 0; i < kFrames; ++i) {
        ad.Show();
        ad.LoadAd(admob::AdRequest());
    }
    const auto calls = admob::testing::calls();
    ASSERT_EQ(calls.size(), admob::testing::kKeptCalls);
    // The last call was LoadAd and the record's size is even, so the oldest call kept is a Show
    // and the two alternate from there. An odd kKeptCalls would turn this pattern round.
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].method, i % 2 == 0 ? "Show" : "LoadAd") << i;
    EXPECT_EQ(admob::testing::count("InterstitialAd", "Initialize"), 1u);
    EXPECT_EQ(admob::testing::count("InterstitialAd", "Show"), kFrames);
    EXPECT_EQ(admob::testing::count("InterstitialAd", "LoadAd"), kFrames);
    ad.Show();  // the newest is last, after the ring has wrapped
    EXPECT_EQ(admob::testing::calls().back().method, "Show");
    // The extra Show pushed out the oldest call, also a Show, which leaves a LoadAd at the front.
    EXPECT_EQ(admob::testing::calls().front().method, "LoadAd");
    admob::testing::clearCalls();
    EXPECT_TRUE(admob::testing::calls().empty());
    // Clearing the record resets the counts as well, though they cover more calls than it keeps.
    EXPECT_EQ(admob::testing::count("InterstitialAd", "Show"), 0u);
}

TEST_F(AdmobTest, LoadWhileLoadingHandsOutTheRunningLoad) {
    setFrames(3);
    admob::BannerView banner;
    banner.Initialize(services::JniHelper::getActivity(), BANNER_AD_UNIT, {admob::kAdSizeStandard, 320, 40});
    frames(3);
    auto first = banner.LoadAd({});
    frame();
    auto again = banner.LoadAd({});
    // The first load started at frame 3 and is due at frame 6; the second call came at frame 4. A
    // load of its own would be due at frame 7, so its being complete now shows that it joined the
    // first.
    frames(2);
    EXPECT_EQ(first.status(), firebase::kFutureStatusComplete);
    EXPECT_EQ(again.status(), firebase::kFutureStatusComplete);
}

TEST_F(AdmobTest, BannerShowsAtTheTopCentreOnlyWhileShownAndLoaded) {
    admob::BannerView banner;
    RecordingCanvas canvas;
    banner.Initialize(services::JniHelper::getActivity(), BANNER_AD_UNIT, {admob::kAdSizeStandard, 320, 40});
    frame();
    banner.Show();
    services::drawServiceOverlays(canvas);
    // Show alone is not enough: it is remembered, and the banner appears once an ad has loaded.
    EXPECT_TRUE(canvas.quads().empty()) << "shown before any ad loaded";

    banner.LoadAd({});
    frame();
    services::drawServiceOverlays(canvas);
    // y runs upwards from the bottom of the 1280 x 720 area: x is (1280 - 320) / 2 = 480 and y is
    // 720 - 40 = 680.
    EXPECT_EQ(canvas.bounds(), engine::Rect(480, 680, 320, 40));
    EXPECT_EQ(admob::testing::bannerBox(), engine::Rect(480, 680, 320, 40));
    // A bare box takes only a few quads; the rest are the letters of the label.
    EXPECT_GT(canvas.quads().size(), 10u) << "a box and its label";
    EXPECT_TRUE(services::handleServiceOverlayTouch({640, 700}));
    // Below the banner the touch is not taken, so the game still gets it.
    EXPECT_FALSE(services::handleServiceOverlayTouch({640, 300}));

    banner.Hide();
    // The canvas keeps what was drawn earlier, so it is emptied before checking that nothing new
    // appears.
    canvas.clear();
    services::drawServiceOverlays(canvas);
    EXPECT_TRUE(canvas.quads().empty());
    EXPECT_FALSE(services::handleServiceOverlayTouch({640, 700}));
    EXPECT_EQ(admob::testing::bannerBox(), engine::Rect());
}

TEST_F(AdmobTest, BannerPositionsFollowTheVisibleArea) {
    struct Case {
        admob::BannerView::Position position;
        engine::Rect want;
    };
    // A window wider than 16:9 shows a band of the design area: 1280 x 600 from y 60.
    const engine::Rect visible{0, 60, 1280, 600};
    // Positions are measured from the visible band: the top is 60 + 600 - 40 = 620, the bottom 60,
    // and the right edge 1280 - 320 = 960.
    for (Case c : {Case{admob::BannerView::kPositionTop, {480, 620, 320, 40}},
                   Case{admob::BannerView::kPositionBottom, {480, 60, 320, 40}},
                   Case{admob::BannerView::kPositionTopLeft, {0, 620, 320, 40}},
                   Case{admob::BannerView::kPositionBottomRight, {960, 60, 320, 40}}}) {
        // Each round's banner is destroyed at the end of the round, which takes it off the screen.
        // One that lived on would widen the bounds of the next case.
        admob::BannerView banner;
        bringUp(banner);
        banner.MoveTo(c.position);
        RecordingCanvas canvas(visible);
        services::drawServiceOverlays(canvas);
        EXPECT_EQ(canvas.bounds(), c.want) << "position " << c.position;
    }
}

// As a network caps an ad unit: nothing in the first frames after launch, then one impression
// per spacing. An interstitial whose first request the cap held back never fills, so no ad
// comes late over the screen that asked for it.
TEST_F(AdmobTest, TheFrequencyCapHoldsInterstitialsBackAtLaunchAndBetweenImpressions) {
    admob::testing::Behaviour capped;
    capped.firstAdAfterFrames = 30;
    capped.adSpacingFrames = 100;
    admob::testing::setBehaviour(capped);
    // Takes two frames, one to initialise and one to load, and returns the error of the second
    // Show, the one that can succeed.
    auto screen = [](admob::InterstitialAd& ad) {  // the result screen's calls, once initialised
        ad.Initialize(services::JniHelper::getActivity(), INTERSTITIAL_AD_UNIT);
        frame();
        ad.Show();
        ad.LoadAd({});
        frame();
        return ad.Show().error();
    };

    admob::InterstitialAd atLaunch;
    // The request comes at frame 1, well inside the first 30.
    EXPECT_EQ(screen(atLaunch), admob::kAdMobErrorNotLoaded);
    EXPECT_EQ(atLaunch.LoadAdLastResult().error(), admob::kAdMobErrorNoFill);
    frames(200);
    // By frame 202 the launch limit has passed, but this object was already refused once and stays
    // without an ad. A screen that wants another chance needs a new object.
    EXPECT_EQ(atLaunch.LoadAd({}).error(), admob::kAdMobErrorNoFill) << "held back for good";
    frame();
    EXPECT_EQ(atLaunch.Show().error(), admob::kAdMobErrorNotLoaded);
    EXPECT_FALSE(services::serviceOverlayCoversScreen());

    admob::InterstitialAd first;  // frame 203: past the first 30
    EXPECT_EQ(screen(first), admob::kAdMobErrorNone);
    EXPECT_TRUE(services::serviceOverlayCoversScreen());
    // The spacing counts from this impression, at frame 205. The ad is never closed here, so
    // closing plays no part in it.
    const uint64_t shown = engine::Director::getInstance()->getTotalFrames();

    frames(50);
    admob::InterstitialAd tooSoon;
    // About fifty frames after the impression, only half of the spacing has passed.
    EXPECT_EQ(screen(tooSoon), admob::kAdMobErrorNotLoaded);
    EXPECT_EQ(tooSoon.LoadAdLastResult().error(), admob::kAdMobErrorNoFill);

    while (engine::Director::getInstance()->getTotalFrames() < shown + 100) frame();
    admob::InterstitialAd spaced;
    EXPECT_EQ(screen(spaced), admob::kAdMobErrorNone);
}

TEST_F(AdmobTest, InterstitialShowsOneAdAndClosesOnItsCloseButton) {
    admob::InterstitialAd ad;
    ad.Initialize(services::JniHelper::getActivity(), INTERSTITIAL_AD_UNIT);
    frame();
    // The result screen's step: Show, then LoadAd, every frame.
    EXPECT_EQ(ad.Show().error(), admob::kAdMobErrorNotLoaded);
    ad.LoadAd({});
    frame();
    EXPECT_EQ(ad.Show().error(), 0);
    EXPECT_EQ(ad.presentation_state(), admob::InterstitialAd::kPresentationStateCoveringUI);
    EXPECT_TRUE(services::serviceOverlayCoversScreen());
    // While its ad is up, further calls are refused and neither reload it nor show it a second
    // time. The result screen repeats both calls every frame and depends on this.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ad.Show().error(), admob::kAdMobErrorAlreadyShown);
        EXPECT_EQ(ad.LoadAd({}).error(), admob::kAdMobErrorAlreadyShown);
        frame();
    }

    RecordingCanvas canvas;
    services::drawServiceOverlays(canvas);
    EXPECT_EQ(canvas.bounds(), engine::Rect(0, 0, 1280, 720));
    engine::Rect close = admob::testing::interstitialCloseBox();
    ASSERT_GT(close.size.width, 0);
    // The button must lie inside the design area, or a player could not reach it to get back to
    // the game.
    EXPECT_TRUE(engine::Rect(0, 0, 1280, 720).containsPoint({close.getMaxX(), close.getMaxY()}));

    // A touch elsewhere is kept from the game but does not close the ad.
    EXPECT_TRUE(services::handleServiceOverlayTouch({100, 100}));
    EXPECT_EQ(ad.presentation_state(), admob::InterstitialAd::kPresentationStateCoveringUI);
    EXPECT_TRUE(services::handleServiceOverlayTouch({close.getMidX(), close.getMidY()}));
    EXPECT_EQ(ad.presentation_state(), admob::InterstitialAd::kPresentationStateHidden);
    EXPECT_FALSE(services::serviceOverlayCoversScreen());

    // Closed for good: the screen keeps calling Show, nothing comes back.
    EXPECT_EQ(ad.Show().error(), admob::kAdMobErrorAlreadyShown);
    canvas.clear();
    services::drawServiceOverlays(canvas);
    // One object shows one ad in its life, so the next ad needs a new InterstitialAd.
    EXPECT_TRUE(canvas.quads().empty());
    EXPECT_FALSE(services::handleServiceOverlayTouch({100, 100}));
}

TEST_F(AdmobTest, ScriptedTouchesMeetTheInterstitialBeforeTheGame) {
    // The path of a test, a script or a recording: the ad takes the touches while it shows,
    // its close button closes it, and only then do touches reach the game.
    engine::Scene* game = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(game);
    int gameTouches = 0;
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++gameTouches;
        // Returning true claims the touch. Without that, onTouchEnded would not be called and the
        // count at the end would be 1.
        return true;
    };
    listener->onTouchEnded = [&](engine::Touch*, engine::Event*) { ++gameTouches; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, game);
    admob::InterstitialAd ad;
    bringUp(ad);
    ASSERT_EQ(ad.Show().error(), 0);
    const engine::Rect close = admob::testing::interstitialCloseBox();

    engine::HeadlessDriver driver;
    driver.tap(1, {100, 100});
    // Lets the driver deliver the whole tap, press and release, before the state is checked.
    driver.runFrames(2);
    EXPECT_EQ(ad.presentation_state(), admob::InterstitialAd::kPresentationStateCoveringUI);
    driver.tap(1, {close.getMidX(), close.getMidY()});
    driver.runFrames(2);
    EXPECT_EQ(ad.presentation_state(), admob::InterstitialAd::kPresentationStateHidden);
    // Neither tap leaked through, not even the release of the one that closed the ad.
    EXPECT_EQ(gameTouches, 0);
    driver.tap(1, {close.getMidX(), close.getMidY()});
    driver.runFrames(2);
    // The same spot now belongs to the game, which counts one press and one release.
    EXPECT_EQ(gameTouches, 2);
}

TEST_F(AdmobTest, TheBackKeyClosesTheShowingInterstitialBeforeTheGameHearsIt) {
    engine::Scene* game = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(game);
    std::vector<int> gameKeys;
    auto keys = engine::EventListenerKeyboard::create();
    // Records each key the game hears, so the test sees which ones were held back and in what
    // order the others came.
    keys->onKeyReleased = [&](engine::KeyCode code, engine::Event*) { gameKeys.push_back(static_cast<int>(code)); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, game);
    admob::BannerView banner;  // a banner takes no key: it covers nothing
    bringUp(banner);
    admob::InterstitialAd ad;
    bringUp(ad);
    ASSERT_EQ(ad.Show().error(), 0);

    engine::HeadlessDriver driver;
    // Both keys are queued for the same frame. Key 59 reaches the game although the ad still
    // covers the screen; key 6 then closes the ad and is used up by that.
    driver.keyReleased(59);  // other keys pass to the game
    driver.keyReleased(6);
    driver.runFrames(1);
    EXPECT_EQ(ad.presentation_state(), admob::InterstitialAd::kPresentationStateHidden);
    EXPECT_FALSE(services::serviceOverlayCoversScreen());
    EXPECT_EQ(gameKeys, std::vector<int>{59});
    driver.keyReleased(6);  // nothing on top any more
    driver.runFrames(1);
    // With the ad gone, key 6 goes to the game like any other key.
    EXPECT_EQ(gameKeys, (std::vector<int>{59, 6}));
}

TEST_F(AdmobTest, HiddenPlaceholdersDrawNothingAndTakeNoTouch) {
    admob::BannerView banner;
    admob::InterstitialAd ad;
    bringUp(banner);
    bringUp(ad);
    ASSERT_EQ(ad.Show().error(), 0);

    // Both ads are up at this point, so what disappears below is due to this switch alone.
    admob::testing::setPlaceholdersVisible(false);
    RecordingCanvas canvas;
    services::drawServiceOverlays(canvas);
    EXPECT_TRUE(canvas.quads().empty());
    EXPECT_FALSE(services::handleServiceOverlayTouch({640, 700}));
    // A touch must not be taken by an ad that nobody can see, even one that would cover the whole
    // screen.
    EXPECT_FALSE(services::handleServiceOverlayTouch({100, 100}));
    EXPECT_FALSE(services::serviceOverlayCoversScreen());
    // The ads go on as before: calls recorded, states kept.
    EXPECT_EQ(admob::testing::count("InterstitialAd", "Show"), 1u);
    // The ad still counts as showing; only its drawing and its hold on touches are switched off.
    EXPECT_EQ(ad.presentation_state(), admob::InterstitialAd::kPresentationStateCoveringUI);

    admob::testing::setPlaceholdersVisible(true);
    services::drawServiceOverlays(canvas);
    // Nothing was drawn on this canvas before, so these quads come from the ads that have
    // returned.
    EXPECT_FALSE(canvas.quads().empty());
}

TEST_F(AdmobTest, DestroyedAdsLeaveTheScreenAndTheirFuturesStillComplete) {
    // Declared outside the block so that it outlives the banner it came from.
    firebase::Future<void> pending;
    {
        admob::BannerView banner;
        bringUp(banner);
        banner.Hide();
        banner.Show();
        // A second Initialize on the same object is refused with an error; the banner keeps its
        // loaded ad and stays shown until it is destroyed.
        pending = banner.Initialize(services::JniHelper::getActivity(), BANNER_AD_UNIT, {});
    }
    RecordingCanvas canvas;
    services::drawServiceOverlays(canvas);
    // The banner was loaded and shown when it was destroyed, so destruction alone has to take it
    // off the screen.
    EXPECT_TRUE(canvas.quads().empty());
    EXPECT_EQ(pending.error(), admob::kAdMobErrorAlreadyInitialized);

    firebase::Future<void> load;
    {
        admob::InterstitialAd ad;
        ad.Initialize(services::JniHelper::getActivity(), INTERSTITIAL_AD_UNIT);
        frame();
        // The ad is destroyed while this load is still pending. The frame after the block must
        // complete the future without needing the object.
        load = ad.LoadAd({});
    }
    frame();
    EXPECT_EQ(load.status(), firebase::kFutureStatusComplete);
}

}  // namespace
