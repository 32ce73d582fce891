// The result screen played headless: its layout, the reports that reach the (scripted) Play
// Games service, the interstitial, the buttons and the back key.

#include "Gameplay.h"
#include "Homepage.h"
#include "engine/button.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "play_games_fixture.h"
#include "resultscreen.h"
#include "runner_fixture.h"
#include "services/deployment.h"

using playtest::backend;
using playtest::settle;
using Lines = std::vector<std::string>;

namespace {

// Fixture that brings up the result screen for a run with chosen counters and reads back what it
// drew, sent and played. Each test starts signed in with an empty request list. show() replaces
// the scene and can be called repeatedly in one test. Reports travel through the service's queue,
// so a test calls settle() between show() and reading the backend's requests.
class ResultScreenTest : public gametest::RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        // Comes before everything that touches the service: GetGameServices() is dereferenced two
        // lines on, and the scripted backend has to be in place before the service is made.
        playtest::ensureInit();
        // Emptied before the sign-in, so that a script left by an earlier test cannot decide its
        // answer.
        backend()->setScript({});
        if (!StateManager::GetGameServices()->IsAuthorized()) StateManager::SignIn();
        // The sign-in is answered on another thread. Without this wait the check below could run
        // too early, and late requests could land after the list is cleared.
        settle();
        ASSERT_TRUE(StateManager::IsSignedIn());
        backend()->clearRequests();
        services::JniHelper::clearRegisteredMethods();
        // Interstitials live for the process, so one that an earlier test showed would still
        // take the taps of this one; ads change state either way.
        firebase::admob::testing::setPlaceholdersVisible(false);
    }
    void TearDown() override {
        // These are statics that outlive the test object. A test that leaves early through a
        // failed ASSERT would otherwise hand its demo or takeover setting to the next one.
        Gameplay::demo = false;
        Gameplay::takeover_miles = 0;
        services::JniHelper::clearRegisteredMethods();
        RunnerTest::TearDown();
    }

    // The screen after a run that left these counters, running and set up (no frame yet).
    resultscreen* show(int32_t miles, int32_t rabbits = 0, int32_t gifts = 0) {
        // Tests with case tables call show() many times, so each screen starts from a reset
        // director. The counters are set before the scene exists because labels and reports are
        // made from them during set-up, before any frame.
        engine::Director::getInstance()->reset();
        Gameplay::Miles = miles;
        Gameplay::Rabbit_count = rabbits;
        Gameplay::gifts = gifts;
        engine::Scene* scene = resultscreen::createScene();
        engine::Director::getInstance()->runWithScene(scene);
        // Relies on the screen being the scene's first child. Any other class there gives null,
        // which callers about to dereference it check with ASSERT_NE.
        screen = dynamic_cast<resultscreen*>(scene->getChildren().at(0).get());
        return screen;
    }
    // The class of the running scene's screen once a 0.3 s fade (18 frames) has had time.
    std::string sceneAfterFade() {
        // Two frames more than the fade takes. A scene that did not change is reported by its own
        // name, so the same call also proves that nothing happened.
        frames(20);
        engine::Node* layer = runningLayer();
        if (dynamic_cast<Gameplay*>(layer)) return "Gameplay";
        if (dynamic_cast<resultscreen*>(layer)) return "resultscreen";
        if (dynamic_cast<Homepage*>(layer)) return "Homepage";
        return "other";
    }
    // Counts the effects played and at the same time checks each one: any effect other than the
    // plain button click fails the test. Calls of other kinds are skipped.
    int clickSounds() const {
        int n = 0;
        for (const auto& call : audio->calls()) {
            if (call.op != "playEffect") continue;
            EXPECT_EQ(call.file, "sound/button_sound.mp3");
            EXPECT_FALSE(call.loop);
            EXPECT_EQ(call.pitch, 1.0f);
            EXPECT_EQ(call.pan, 0.0f);
            EXPECT_EQ(call.gain, 1.0f);
            ++n;
        }
        return n;
    }
    // Looks through the direct children of the current screen for a label whose whole text
    // matches, and returns null if there is none. Tests use the null result too, to prove that a
    // figure is not shown.
    engine::Label* label(const std::string& text) const {
        for (const auto& child : screen->getChildren()) {
            auto* l = dynamic_cast<engine::Label*>(child.get());
            if (l && l->getString() == text) return l;
        }
        return nullptr;
    }

    // Set by show() and not owned; it belongs to the scene of the latest show() and must be looked
    // up again after the next one.
    resultscreen* screen = nullptr;
};

TEST_F(ResultScreenTest, LayoutPutsEachNodeAtItsPlaceAndDepth) {
    ASSERT_NE(show(250), nullptr);
    struct Picture {
        std::string file;
        engine::Vec2 position;
        int z;
    };
    // Depth also tells the class expected: the background at 0 must not be a button, and the four
    // pictures at 1 must be.
    const Picture pictures[] = {
        {"resultbg.png", {640, 360}, 0}, {"refresh.png", {640, 220}, 1}, {"home.png", {440, 220}, 1},
        {"rate.png", {840, 220}, 1},     {"share.png", {1040, 220}, 1},
    };
    for (const Picture& want : pictures) {
        SCOPED_TRACE(want.file);
        int found = 0;
        for (const auto& child : screen->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
            auto* button = dynamic_cast<engine::Button*>(child.get());
            // A child that is neither sprite nor button, such as a label, gets an empty name and
            // so matches no wanted picture.
            std::string file = sprite ? sprite->getPictureName() : button ? button->getNormalPicture() : "";
            if (file != want.file) continue;
            ++found;
            EXPECT_EQ(child->getPosition(), want.position);
            EXPECT_EQ(child->getLocalZOrder(), want.z);
            EXPECT_EQ(button != nullptr, want.z == 1);
        }
        // Counting instead of stopping at the first match makes a picture added twice fail as well
        // as a missing one.
        EXPECT_EQ(found, 1);
    }
    struct Text {
        std::string text;
        engine::Vec2 position;
    };
    for (const Text& want : {Text{"MILES", {640, 450}}, Text{"250", {640, 370}}}) {
        SCOPED_TRACE(want.text);
        engine::Label* l = label(want.text);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getPosition(), want.position);
        EXPECT_EQ(l->getLocalZOrder(), 3);
        EXPECT_EQ(l->getFontFile(), "MidCaseBlackLine.ttf");
        EXPECT_EQ(l->getFontSize(), 60);
        EXPECT_EQ(l->getTextColor(), (engine::Color4B{224, 179, 73, 255}));
        EXPECT_EQ(l->getDimensions(), engine::Size(0, 0));
    }
    // Five pictures, the two texts above and the best line make 8, so an extra node of any kind is
    // noticed.
    EXPECT_EQ(screen->getChildrenCount(), 8u);  // and the best line (BestDistance... below)
    EXPECT_EQ(logCount("i am here waiting.."), 1);
}

// The distance that counts is the miles minus the takeover miles, and only a strictly greater one
// replaces the stored best. With 120 stored, 300 - 200 = 100 leaves it alone, while 400 - 200 =
// 200 is stored as the new best. A demo never counts, however far it ran.
TEST_F(ResultScreenTest, BestDistanceIsShownUnderTheRunAndStoredWhenBeaten) {
    struct Case {
        const char* name;
        int32_t storedBest;  // -1: none stored yet
        int32_t miles;
        bool demo;
        int32_t takeover;  // miles the bot ran before the player took over
        const char* line;
        int32_t bestAfter;
    };
    const Case cases[] = {
        {"first run", -1, 57, false, 0, "NEW BEST", 57},
        {"first run of nothing", -1, 0, false, 0, "BEST 0", 0},
        {"short of the best", 120, 57, false, 0, "BEST 120", 120},
        {"equal is no new best", 120, 120, false, 0, "BEST 120", 120},
        {"beaten", 120, 121, false, 0, "NEW BEST", 121},
        {"a demo beats nothing", 120, 500, true, 0, "BEST 120", 120},
        {"taken over: the player's part counts", 120, 300, false, 200, "BEST 120", 120},
        {"taken over and beaten", 120, 400, false, 200, "NEW BEST", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the best of one case would reach the next: the first stores 57, and the
        // second could not show "BEST 0".
        restart();  // a fresh data folder
        engine::UserDefault* store = engine::UserDefault::getInstance();
        // Has to be stored before show(), which compares the run with it and writes a new best
        // while setting up. A negative value leaves the key unset.
        if (c.storedBest >= 0) store->setIntegerForKey(Gameplay::kBestKey, c.storedBest);
        Gameplay::demo = c.demo;
        Gameplay::takeover_miles = c.takeover;
        ASSERT_NE(show(c.miles), nullptr);
        Gameplay::demo = false;
        ASSERT_NE(screen->best_label, nullptr);
        EXPECT_EQ(screen->best_label->getString(), c.line);
        EXPECT_EQ(screen->best_label->getPosition(), engine::Vec2(640, 335));  // under the distance
        EXPECT_LT(screen->best_label->getFontSize(), 60);
        EXPECT_EQ(Gameplay::stored_best(), c.bestAfter);
    }
    Gameplay::takeover_miles = 0;
}

// Drawn as a player sees it: the distance's gold glyphs stand on the dark board.
TEST_F(ResultScreenTest, ScreenshotShowsTheDistanceInGoldOnTheBoard) {
    // A negative completion time means the ad's initialisation never finishes, so no interstitial
    // can cover the board in the picture.
    firebase::admob::testing::Behaviour noAd;
    noAd.completionFrames = -1;
    firebase::admob::testing::setBehaviour(noAd);
    auto goldPixels = [&](const std::string& text) {
        engine::Label* distance = label(text);
        EXPECT_NE(distance, nullptr);
        // The lambda returns a number, so a fatal ASSERT cannot be used here; a missing label is
        // reported above and counted as no gold.
        if (!distance) return 0;
        frames(1);
        engine::Image shot = engine::renderScreenshot(*engine::Director::getInstance());
        engine::Rect box = distance->getBoundingBox();
        int gold = 0;
        for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y) {
            for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x) {
                // Scene coordinates grow upwards and image rows downwards, so y is flipped within
                // 720 rows: y 370 is read from row 349.
                engine::Color4B c = shot.pixel(x, 719 - y);
                // A pixel counts if its three channel differences from the label colour add up to
                // less than 40. For example (214, 170, 63) differs by 10 + 9 + 10 = 29 and counts.
                gold += std::abs(c.r - 224) + std::abs(c.g - 179) + std::abs(c.b - 73) < 40 ? 1 : 0;
            }
        }
        return gold;
    };
    show(250);
    const int long_run = goldPixels("250");
    show(0);
    const int no_run = goldPixels("0");
    // Gives the comparison below a real base: with no gold found for "0", a single gold pixel in
    // "250" would be enough to pass it.
    EXPECT_GT(no_run, 100);
    EXPECT_GT(long_run, 2 * no_run) << "three digits against one";
}

// label() compares whole texts, so a best line such as "BEST 0" cannot stand in for the distance.
TEST_F(ResultScreenTest, ARunOfNothingShowsZero) {
    show(0);
    EXPECT_NE(label("0"), nullptr);
    EXPECT_NE(label("MILES"), nullptr);
}

TEST_F(ResultScreenTest, ReportsFollowTheThresholdsInTheirOrder) {
    const std::string submit = std::string("submit ") + LEADERBOARD_MILES + " ";
    const std::string unlock = "unlock ";
    struct Case {
        int32_t miles, rabbits, gifts;
        Lines want;
    };
    // Thresholds are inclusive, and the rows sit on both sides of them: 99 miles send nothing and
    // 100 submit the score, 199 unlock nothing and 200 unlock the first achievement, 149 rabbits
    // fall short and 150 do not.
    const Case cases[] = {
        {0, 0, 0, {}},
        {99, 0, 0, {}},
        {100, 0, 0, {submit + "100"}},
        {199, 0, 0, {submit + "199"}},
        {200, 0, 0, {submit + "200", unlock + ACH_MILES_200}},
        {999, 0, 0, {submit + "999", unlock + ACH_MILES_200}},
        {1000, 0, 0, {submit + "1000", unlock + ACH_MILES_200, unlock + ACH_MILES_1000}},
        {3000, 0, 0, {submit + "3000", unlock + ACH_MILES_200, unlock + ACH_MILES_1000, unlock + ACH_MILES_3000}},
        {0, 149, 4999, {}},
        {0, 150, 0, {unlock + ACH_RABBITS_150}},
        {0, 0, 5000, {unlock + ACH_GIFTS_5000}},
        // Every condition on its own, in the table's order: distance, rabbits, gifts.
        {3000,
         150,
         5000,
         {submit + "3000", unlock + ACH_MILES_200, unlock + ACH_MILES_1000, unlock + ACH_MILES_3000,
          unlock + ACH_RABBITS_150, unlock + ACH_GIFTS_5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.miles) + " miles, " + std::to_string(c.rabbits) + " rabbits, " +
                     std::to_string(c.gifts) + " gifts");
        // Cleared before show(), because setting up the screen is what sends the reports.
        backend()->clearRequests();
        show(c.miles, c.rabbits, c.gifts);
        settle();
        // Compares the whole list, so an extra, repeated or reordered request fails as well as a
        // missing one.
        EXPECT_EQ(backend()->requests(), c.want);
    }
}

// Play Games hears of what the player ran, the figure the best counts and the screen shows:
// nothing of a demo (not even the unlocks that the player's own totals would send; the screen
// shows the bot's run), the miles after the takeover of a run taken over from the bot.
TEST_F(ResultScreenTest, ReportsCountOnlyWhatThePlayerRan) {
    const std::string submit = std::string("submit ") + LEADERBOARD_MILES + " ";
    const std::string unlock = "unlock ";
    struct Case {
        const char* name;
        bool demo;
        int32_t takeover;  // miles the bot ran before the player took over
        int32_t miles, rabbits, gifts;
        Lines want;
    };
    // Takeover miles reduce the distance only. 3000 - 2800 = 200 submits 200 and earns just the
    // first unlock; 150 - 51 = 99 stays under the 100 needed to submit; 400 - 400 = 0 sends no
    // distance, yet the rabbit and gift totals still unlock.
    const Case cases[] = {
        {"a demo past every threshold", true, 0, 3000, 150, 5000, {}},
        {"taken over at 2800 of 3000", false, 2800, 3000, 0, 0, {submit + "200", unlock + ACH_MILES_200}},
        {"taken over leaving 99 of 150", false, 51, 150, 0, 0, {}},
        {"taken over as it ended", false, 400, 400, 150, 5000, {unlock + ACH_RABBITS_150, unlock + ACH_GIFTS_5000}},
        {"the player's own run", false, 0, 200, 0, 0, {submit + "200", unlock + ACH_MILES_200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend()->clearRequests();
        Gameplay::demo = c.demo;
        Gameplay::takeover_miles = c.takeover;
        show(c.miles, c.rabbits, c.gifts);
        settle();
        EXPECT_EQ(backend()->requests(), c.want);
        const int32_t shown = c.demo ? c.miles : c.miles - c.takeover;
        EXPECT_NE(label(std::to_string(shown)), nullptr) << "one figure: the one that counts";
        // Where a takeover makes the two figures differ, the full mileage must not appear as a
        // label of its own. For a demo they are equal, and the check is skipped.
        if (shown != c.miles) {
            EXPECT_EQ(label(std::to_string(c.miles)), nullptr);
        }
    }
}

// The screen keeps no record of unlocks it has already sent: the same totals produce the same two
// requests each time. Five miles is below every distance threshold, so only the totals speak.
TEST_F(ResultScreenTest, TotalsPastTheirThresholdUnlockAgainOnEveryResult) {
    for (int screenNumber = 0; screenNumber < 2; ++screenNumber) {
        backend()->clearRequests();
        show(5, 150, 5000);
        settle();
        EXPECT_EQ(backend()->requests(),
                  (Lines{std::string("unlock ") + ACH_RABBITS_150, std::string("unlock ") + ACH_GIFTS_5000}));
    }
}

TEST_F(ResultScreenTest, SignedOutTheScreenStillAsksAndNothingIsSent) {
    StateManager::SignOut();
    // The sign-out has to finish before the requests and the log are cleared, or its own traces
    // could be taken for the screen's.
    settle();
    backend()->clearRequests();
    services::clearAndroidLog();
    // These counters pass every threshold, so a signed-in player would send six requests: one
    // submit and five unlocks.
    show(3000, 150, 5000);
    settle();
    EXPECT_TRUE(backend()->requests().empty());
    EXPECT_TRUE(playtest::stateLines().empty());
}

TEST_F(ResultScreenTest, InterstitialShowsOnlyAfterItsInitialisationSucceeds) {
    struct Case {
        const char* name;
        int completionFrames;
        int initializeError;
        int showCalls;  // in 10 frames
    };
    const Case cases[] = {
        // Complete in frame 1's step 4, after that frame's step: frames 2 to 10 call again.
        {"succeeds", 1, 0, 9},
        {"fails", 1, firebase::admob::kAdMobErrorInternal, 0},
        {"never completes", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        firebase::admob::testing::reset();
        // Starts from the uncapped behaviour, since under the frequency cap the ad would not fill
        // and the first case could never cover the screen.
        firebase::admob::testing::Behaviour behaviour = firebase::admob::testing::uncapped();
        behaviour.completionFrames = c.completionFrames;
        behaviour.initializeError = c.initializeError;
        firebase::admob::testing::setBehaviour(behaviour);
        show(250);
        EXPECT_EQ(firebase::admob::testing::count("InterstitialAd", "Initialize"), 1u);
        frames(10);
        EXPECT_EQ(firebase::admob::testing::count("InterstitialAd", "Show"), static_cast<size_t>(c.showCalls));
        // Load and show are requested together in every frame once initialisation has succeeded,
        // and showing the ad does not stop the requests.
        EXPECT_EQ(firebase::admob::testing::count("InterstitialAd", "LoadAd"), static_cast<size_t>(c.showCalls));
        EXPECT_EQ(
            screen->interstitial->presentation_state() == firebase::admob::InterstitialAd::kPresentationStateCoveringUI,
            c.showCalls > 0);
    }
}

// The deployment's frequency cap, as at launch: the ad does not fill, and the screen under it is
// there at once and stays uncovered, its buttons answering.
TEST_F(ResultScreenTest, InTheFirstMinutesAfterLaunchNoAdFillsAndTheScreenAnswersAtOnce) {
    firebase::admob::testing::reset();                        // the deployment's cap
    firebase::admob::testing::setPlaceholdersVisible(false);  // earlier tests' ads live on
    show(250);
    frames(3);
    EXPECT_EQ(screen->interstitial->LoadAdLastResult().error(), firebase::admob::kAdMobErrorNoFill);
    frames(600);
    EXPECT_EQ(screen->interstitial->presentation_state(), firebase::admob::InterstitialAd::kPresentationStateHidden);
    // 3 + 600 = 603 frames have run, and the first makes no call, which leaves 602.
    EXPECT_EQ(firebase::admob::testing::count("InterstitialAd", "Show"), 602u) << "asked every frame from the second";
    driver().tap(1, resultscreen::kPlayAgainButtonPosition);
    EXPECT_EQ(sceneAfterFade(), "Gameplay");
}

TEST_F(ResultScreenTest, ButtonsGoToTheirSceneWithAClickOnlyWhileSoundIsOn) {
    struct Case {
        const char* name;
        engine::Vec2 at;
        std::string scene;
    };
    const Case cases[] = {
        {"play again", {640, 220}, "Gameplay"},
        {"home", {440, 220}, "Homepage"},
        {"rate", {840, 220}, "resultscreen"},
        {"share", {1040, 220}, "resultscreen"},
    };
    int rated = 0, shared = 0;
    for (const Case& c : cases) {
        // A sound_flag of 0 means sound on and 1 means off. Each button is tried with both, which
        // is why the rate and share counters end at 2.
        for (int32_t sound : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (sound == 0 ? ", sound on" : ", sound off"));
            // The callbacks hold references to this test's local counters, so they must not stay
            // registered after it; TearDown() clears them.
            services::JniHelper::registerStaticVoidMethod(services::kActivityClass, "rateMe", [&] { ++rated; });
            // The run just played, which the platform hands on (the home menu's share is callShare).
            services::JniHelper::registerStaticVoidMethod(services::kActivityClass, "shareRun", [&] { ++shared; });
            Homepage::sound_flag = sound;
            // Keeps the interstitial from appearing and taking the tap meant for the button.
            firebase::admob::testing::Behaviour noAd;
            noAd.completionFrames = -1;
            firebase::admob::testing::setBehaviour(noAd);
            show(250);
            // Emptied after the screen is up, so that only sounds from the tap onwards are
            // counted.
            audio->clear();
            driver().tap(1, c.at);
            EXPECT_EQ(sceneAfterFade(), c.scene);
            EXPECT_EQ(clickSounds(), sound == 0 ? 1 : 0);
        }
    }
    EXPECT_EQ(rated, 2);
    EXPECT_EQ(shared, 2);
    // Every JNI local reference taken for the activity calls must have been released by now.
    EXPECT_EQ(services::JniHelper::liveLocalRefs(), 0);
}

// SetUp() has cleared the registered methods, so the lookup of "rateMe" finds nothing. The click
// still sounds, the screen stays, and this path too must leave no local reference behind.
TEST_F(ResultScreenTest, RateWithoutTheActivityMethodEndsQuietly) {
    show(250);
    audio->clear();
    driver().tap(1, {840, 220});
    EXPECT_EQ(sceneAfterFade(), "resultscreen");
    EXPECT_EQ(clickSounds(), 1);
    EXPECT_EQ(services::JniHelper::liveLocalRefs(), 0);
}

TEST_F(ResultScreenTest, BackKeyStartsANewRunWithoutASound) {
    show(250);
    audio->clear();
    // Another key goes first, to show that the new run answers the back key and not just any
    // release.
    driver().keyReleased(5);  // not the back key
    EXPECT_EQ(sceneAfterFade(), "resultscreen");
    driver().keyReleased(static_cast<int>(engine::KeyCode::KEY_BACK));
    EXPECT_EQ(sceneAfterFade(), "Gameplay");
    EXPECT_EQ(clickSounds(), 0);
    // show() had left 250 here, so zero shows that the new run started its distance afresh.
    EXPECT_EQ(Gameplay::Miles, 0);
}

}  // namespace
