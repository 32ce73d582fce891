// The home menu: its buttons and their click sounds, the stored sound switch, the help picture
// and the keys, played through touches.

#include <functional>
#include <set>

#include "Gameplay.h"
#include "engine/headless.h"
#include "engine/state_digest.h"
#include "menu_fixture.h"
#include "resultscreen.h"
#include "services/deployment.h"

using namespace engine;
using gametest::MenuTest;

namespace {
// Returns the switch as stored: 0 for sound on, 1 for sound off. The default of -1 is neither, so
// a switch that was never written cannot pass for one that was.
int storedSound() {
    UserDefault::getInstance()->reload();  // what a restart would read
    return UserDefault::getInstance()->getIntegerForKey("sound", -1);
}
}  // namespace

TEST_F(MenuTest, HomeMenuLaysOutItsButtonsOverTheBackground) {
    showHome();
    struct Expected {
        Button* button;
        const char* picture;
        Vec2 position;
    };
    for (const Expected& e :
         {Expected{home->play_btn, "play.png", {640, 300}}, Expected{home->daily_btn, "daily.png", {880, 300}},
          Expected{home->leaderboard_btn, "Leaderboard_Button.png", {480, 140}},
          Expected{home->share_btn, "share.png", {640, 140}},
          Expected{home->achievement_btn, "Achievement_Button.png", {800, 140}},
          Expected{home->sound_btn, "on.png", {320, 140}}, Expected{home->help_btn, "help.png", {960, 140}}}) {
        ASSERT_NE(e.button, nullptr) << e.picture;
        EXPECT_EQ(e.button->getNormalPicture(), e.picture);
        EXPECT_EQ(e.button->getPosition(), e.position) << e.picture;
        EXPECT_EQ(e.button->getParent(), home);
        EXPECT_TRUE(e.button->isEnabled());
    }
    EXPECT_EQ(home->help_popup, nullptr);
    EXPECT_EQ(logCount("init"), 1);
    // The background comes after the sign-in panel's nodes at the same z, so it covers them.
    Sprite* background = findSpritesByPicture(home, "homebg.png").at(0);
    EXPECT_EQ(background->getPosition(), Vec2(640, 360));
    const auto& children = home->getChildren();
    // Gives a node's place among the menu's direct children. A node that is not among them gets
    // children.size(), which is below no index, so a missing panel node fails the comparisons that
    // follow.
    auto indexOf = [&](const Node* n) {
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].get() == n) return i;
        return children.size();
    };
    EXPECT_LT(indexOf(home->topLabel), indexOf(background));
    // The sign-in item hangs under a node of its own, so it is that parent which is looked up
    // among the menu's children.
    EXPECT_LT(indexOf(home->connectItem->getParent()), indexOf(background));
}

// Each toggle replaces the button instead of changing its picture, so the test follows both the
// stored flag and the identity of the button. The flag counts the other way from its name: 0 is
// sound on, 1 is sound off.
TEST_F(MenuTest, SoundSwitchStartsOnAndTwoTogglesComeBackOneUnitLeft) {
    showHome();
    EXPECT_EQ(Homepage::sound_flag, 0) << "no stored \"sound\": sound on";
    EXPECT_EQ(home->sound_state, 0);
    EXPECT_EQ(Homepage::def, UserDefault::getInstance());

    struct Toggle {
        int flag;
        const char* picture;
        int clicks;  // the click sounds only while sound is on, before the switch
    };
    // clicks() is a running total, so each toggle is judged by the difference. The first tap comes
    // while sound is on and takes the total from 0 to 1; the second comes while it is off and
    // leaves it at 1, a difference of 0.
    int clicksBefore = 0;
    for (const Toggle& t : {Toggle{1, "off.png", 1}, Toggle{0, "on.png", 0}}) {
        Button* old = home->sound_btn;
        // The toggle takes the old button out of the tree. This reference keeps it alive, so that
        // its parent can still be read afterwards and its address cannot be reused by the new
        // button.
        std::shared_ptr<Node> keepOld = old->shared_from_this();
        tapAt({320, 140});
        EXPECT_EQ(Homepage::sound_flag, t.flag);
        EXPECT_EQ(home->sound_state, t.flag);
        EXPECT_EQ(storedSound(), t.flag) << "written and flushed";
        EXPECT_EQ(old->getParent(), nullptr) << "the old button is removed";
        EXPECT_NE(home->sound_btn, old);
        EXPECT_EQ(home->sound_btn->getNormalPicture(), t.picture);
        // The replacement goes to a fixed x of 319, so the second toggle does not shift it on to
        // 318.
        EXPECT_EQ(home->sound_btn->getPosition(), Vec2(319, 140));
        EXPECT_EQ(clicks() - clicksBefore, t.clicks) << t.picture;
        clicksBefore = clicks();
    }
}

TEST_F(MenuTest, StoredSoundOffShowsTheOffButtonAndSilencesTheRunner) {
    // The value has to be stored before showHome(), because the menu picks its flag and its sound
    // button's picture from the store as it is built.
    UserDefault::getInstance()->setIntegerForKey("sound", 1);
    UserDefault::getInstance()->flush();
    showHome();
    EXPECT_EQ(Homepage::sound_flag, 1);
    EXPECT_EQ(home->sound_btn->getNormalPicture(), "off.png");
    // A button built from the stored value stands at 320; the one unit to the left belongs only to
    // a button made by a toggle.
    EXPECT_EQ(home->sound_btn->getPosition(), Vec2(320, 140));
    tapAt({640, 140});  // share, silent now
    EXPECT_EQ(clicks(), 0);
}

// Each button through a touch: what it leads to and whether it clicks, with sound on and off.
TEST_F(MenuTest, EachButtonDoesItsWorkAndClicksOnlyWhileSoundIsOn) {
    // A check runs after the tap and after the clicks are counted, and it runs whatever frames or
    // waits its button needs.
    struct Case {
        const char* name;
        Vec2 at;
        bool clicks;
        std::function<void()> check;
    };
    const std::vector<Case> cases{
        {"play",
         {640, 300},
         true,
         [this] {
             // At 60 frames a second a fade of 0.3 s takes 18 frames, so 20 are enough to be in
             // the run.
             frames(20);
             EXPECT_NE(running<Gameplay>(), nullptr) << "a run after a fade of 0.3 s";
         }},
        {"daily jungle",
         {880, 300},
         true,
         [this] {
             frames(20);
             EXPECT_NE(running<Gameplay>(), nullptr) << "a run after a fade of 0.3 s";
         }},
        {"leaderboard",
         {480, 140},
         true,
         [this] {
             // The menu logs this line when a key is released, so a tap on the button must not add
             // one.
             EXPECT_EQ(logCount("heregsfhbrsjhgmenthgkjtlhkj"), 0);
             EXPECT_TRUE(backend->waitForRequests(1, std::chrono::seconds(20)));
         }},
        {"share", {640, 140}, true, [this] { EXPECT_EQ(*shares, 1); }},
        {"achievements",
         {800, 140},
         true,
         [this] { EXPECT_TRUE(backend->waitForRequests(1, std::chrono::seconds(20))); }},
        {"help", {960, 140}, true, [this] { EXPECT_NE(home->help_popup, nullptr); }},
    };
    for (int flag : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (flag ? " with sound off" : " with sound on"));
            // Scene, sounds and shares are cleared for each case, since the counts below are
            // totals and would otherwise include the case before.
            Director::getInstance()->reset();
            audio->clear();
            *shares = 0;
            UserDefault::getInstance()->setIntegerForKey("sound", flag);
            showHome();
            playtest::settle();  // signed in by now
            frames(1);
            // Signing in sends a request too. Without this clearing it could satisfy the wait for
            // one request in the leaderboard and achievements checks, even if the tap had sent
            // nothing.
            backend->clearRequests();
            tapAt(c.at);
            // The condition reads as (c.clicks && flag == 0) ? 1 : 0, so a button marked as
            // clicking must give one click with sound on and none with it off.
            EXPECT_EQ(clicks(), c.clicks && flag == 0 ? 1 : 0);
            c.check();
        }
    }
}

TEST_F(MenuTest, LeaderboardAndAchievementsOpenTheirScreensOnceSignedIn) {
    showHome();  // signed out: the menu asks for sign-in, which the backend grants
    // This first request is the sign-in. It has to be answered before the taps, as the test is
    // about what the buttons do for a player who is signed in.
    ASSERT_TRUE(backend->waitForRequests(1, std::chrono::seconds(20)));
    playtest::settle();
    ASSERT_TRUE(StateManager::IsSignedIn());
    backend->clearRequests();
    tapAt({480, 140});
    tapAt({800, 140});
    ASSERT_TRUE(backend->waitForRequests(2, std::chrono::seconds(20)));
    // The whole list is compared, so the order of the taps counts and an additional request, such
    // as another sign-in, would fail the test.
    EXPECT_EQ(backend->requests(),
              (std::vector<std::string>{std::string("showLeaderboard ") + LEADERBOARD_MILES, "showAchievements"}));
}

TEST_F(MenuTest, FailedShareLookupIsSilent) {
    // With the method unregistered, the lookup that the share button makes finds nothing, which is
    // the failure under test.
    services::JniHelper::unregisterStaticMethod(services::kActivityClass, "callShare");
    showHome();
    tapAt({640, 140});
    EXPECT_EQ(clicks(), 1) << "the click comes first";
    EXPECT_EQ(*shares, 0);
    // The failing path must give back the JNI local references it took as well, or each failed
    // share would leave some behind.
    EXPECT_EQ(services::JniHelper::liveLocalRefs(), 0);
    EXPECT_NE(running<Homepage>(), nullptr);
}

TEST_F(MenuTest, HelpDisablesTheSixButtonsUntilItsCloseButton) {
    showHome();
    tapAt({960, 140});
    ASSERT_NE(home->help_popup, nullptr);
    EXPECT_EQ(home->help_popup->getPosition(), Vec2(640, 360));
    EXPECT_EQ(home->help_popup->getLocalZOrder(), 1);
    EXPECT_EQ(home->help_popup->getPictureName(), "Help_popup.png");
    ASSERT_NE(home->cross_btn, nullptr);
    EXPECT_EQ(home->cross_btn->getParent(), home->help_popup);
    EXPECT_EQ(home->cross_btn->getPosition(), Vec2(870, 510));
    for (Button* b : {home->play_btn, home->sound_btn, home->leaderboard_btn, home->achievement_btn, home->share_btn,
                      home->help_btn}) {
        // The buttons stay drawn while the help is open; only their response to touches is
        // switched off.
        EXPECT_TRUE(b->isVisible());
        EXPECT_FALSE(b->isEnabled());
    }

    // Under the help picture the buttons ignore touches: no run, no toggle.
    audio->clear();
    tapAt({640, 300});
    tapAt({320, 140});
    // The wait is longer than the 18 frames of the fade into a run, so a run started by the first
    // tap would be on screen by now.
    frames(30);
    EXPECT_NE(running<Homepage>(), nullptr);
    EXPECT_EQ(Homepage::sound_flag, 0);
    // Sound is still on here, so the silence shows that the taps were ignored and not that clicks
    // were switched off.
    EXPECT_EQ(clicks(), 0);

    // The close button, in the help picture's coordinates, converted to the screen.
    Sprite* popup = home->help_popup;
    // Closing removes the picture from the tree. This reference lets its parent be read after
    // that, and keeps its address taken until the comparison with the second picture at the end.
    std::shared_ptr<Node> keep = popup->shared_from_this();
    // Worked out before the tap, because closing the help clears help_popup and takes the close
    // button away with its picture.
    const Vec2 cross = popup->toWorld(home->cross_btn->getPosition());
    tapAt(cross);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(home->help_popup, nullptr);
    EXPECT_EQ(popup->getParent(), nullptr);
    for (Button* b : {home->play_btn, home->sound_btn, home->leaderboard_btn, home->achievement_btn, home->share_btn,
                      home->help_btn})
        EXPECT_TRUE(b->isEnabled());
    tapAt({320, 140});
    EXPECT_EQ(Homepage::sound_flag, 1) << "the buttons work again";

    // Each opening builds a new picture.
    tapAt({960, 140});
    EXPECT_NE(home->help_popup, nullptr);
    EXPECT_NE(home->help_popup, popup);
}

TEST_F(MenuTest, BackKeyClosesTheHelpFirstAndOnTheBareMenuEndsTheApp) {
    for (bool helpOpen : {false, true}) {
        SCOPED_TRACE(helpOpen ? "help open" : "help closed");
        // The first pass ends the app, so the director is reset to let the second pass start from
        // an app that is running. The log is cleared so that its counts start at 0 in both passes.
        Director::getInstance()->reset();
        Log::instance().clear();
        showHome();
        if (helpOpen) tapAt({960, 140});
        // Opening the help made a click of its own. It is dropped here so that the later count
        // covers only the closing by key.
        audio->clear();
        driver().keyReleased(59);
        frames(1);
        // The first log line comes with every key release, the second only when the back key ends
        // the app. Their counts therefore tell a key that was merely received from one that was
        // acted on.
        EXPECT_EQ(logCount("heregsfhbrsjhgmenthgkjtlhkj"), 1);
        EXPECT_EQ(logCount("inneeeerrrrr"), 0);
        EXPECT_FALSE(Director::getInstance()->isEnded());
        driver().keyReleased(6);
        frames(1);
        EXPECT_EQ(logCount("heregsfhbrsjhgmenthgkjtlhkj"), 2);
        if (helpOpen) {
            // The help closes, without a click, and the menu works again.
            EXPECT_FALSE(Director::getInstance()->isEnded());
            EXPECT_EQ(logCount("inneeeerrrrr"), 0);
            EXPECT_EQ(home->help_popup, nullptr);
            EXPECT_TRUE(findSpritesByPicture(home, "Help_popup.png").empty());
            for (Button* b : {home->play_btn, home->sound_btn, home->leaderboard_btn, home->achievement_btn,
                              home->share_btn, home->help_btn})
                EXPECT_TRUE(b->isEnabled());
            EXPECT_EQ(audio->count("playEffect"), 0);
            // The first back key was spent on the help, so it takes another one to end the app.
            driver().keyReleased(6);
            frames(1);
        }
        EXPECT_EQ(logCount("inneeeerrrrr"), 1);
        EXPECT_TRUE(Director::getInstance()->isEnded());
    }
}

TEST_F(MenuTest, SoundTurnedOffHereSilencesTheNextRun) {
    showHome();
    tapAt({320, 140});
    ASSERT_EQ(Homepage::sound_flag, 1);
    // Drops the click of the sound button itself, which sounded because sound was still on when it
    // was tapped.
    audio->clear();
    tapAt({640, 300});
    frames(20);
    ASSERT_NE(running<Gameplay>(), nullptr);
    // The first touch starts the run's intro, which is over after about 43 frames; 60 frames bring
    // the run past the point where its music would start.
    driver().tap(9, {640, 400});
    frames(60);
    EXPECT_TRUE(running<Gameplay>()->update_started);
    EXPECT_EQ(audio->count("playMusic"), 0);
    EXPECT_EQ(clicks(), 0);
}

TEST_F(MenuTest, SoundTurnedOffHereSilencesTheResultScreenAndOnAgainMakesItClick) {
    firebase::admob::testing::Behaviour noAd;  // no interstitial over the result screen's buttons
    noAd.completionFrames = -1;
    firebase::admob::testing::setBehaviour(noAd);
    showHome();
    // Sound starts on, so the tap in the first pass turns it off and the tap in the second turns
    // it on again, on the new menu that the home button led to.
    for (int flag : {1, 0}) {
        SCOPED_TRACE(flag ? "sound off" : "sound on again");
        tapAt({320, 140});
        ASSERT_EQ(Homepage::sound_flag, flag);
        Director::getInstance()->replaceScene(resultscreen::createScene());
        frames(2);
        ASSERT_NE(running<resultscreen>(), nullptr);
        // Leaves only the home button's click to count, without the sound button's and anything
        // the result screen played on opening.
        audio->clear();
        tapAt({440, 220});  // the result screen's home button
        EXPECT_EQ(clicks(), flag == 0 ? 1 : 0);
        frames(20);
        ASSERT_NE(running<Homepage>(), nullptr) << "home leads to the home menu";
        // Home is a new menu object, so the pointer is renewed before its sound button is read and
        // before the next pass uses it.
        home = running<Homepage>();
        EXPECT_EQ(home->sound_btn->getNormalPicture(), flag ? "off.png" : "on.png");
    }
}

TEST_F(MenuTest, TheBestDistanceShowsAtTheTopLeftOnceThereIsOne) {
    for (int32_t best : {0, 57}) {
        SCOPED_TRACE(best);
        restart();
        // With a best of 0 nothing is stored at all, which is the state of a player who has yet to
        // finish a run.
        if (best > 0) UserDefault::getInstance()->setIntegerForKey(Gameplay::kBestKey, best);
        showHome();
        const std::vector<Sprite*> bars = findSpritesByPicture(home, "milesbar.png");
        if (best == 0) {
            EXPECT_EQ(home->best_label, nullptr);
            EXPECT_TRUE(bars.empty());
            continue;
        }
        ASSERT_NE(home->best_label, nullptr);
        EXPECT_EQ(home->best_label->getString(), "BEST 57");
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(home->best_label->getParent(), bars[0]);
        EXPECT_LT(bars[0]->getBoundingBox().getMaxX(), 340) << "left of the title";
    }
}

// What a player may tap on the menu: every drawn button, the best bar and its figure, and the
// sign-in item that the backdrop hides. Each does its own work and nothing else's; the best
// figure does nothing (it once lay over the sign-in item and signed the player out).
TEST_F(MenuTest, EveryFigureAndLabelOfTheMenuDoesOnlyItsOwnWork) {
    struct Case {
        const char* name;
        // The node is looked up through a function because each case builds a new menu; a pointer
        // taken when the table is made would not belong to it.
        std::function<Node*()> target;
        std::set<std::string> work;
    };
    const std::vector<Case> cases{
        {"play", [this] { return home->play_btn; }, {"play"}},
        {"leaderboard", [this] { return home->leaderboard_btn; }, {"leaderboard"}},
        {"share", [this] { return home->share_btn; }, {"share"}},
        {"achievements", [this] { return home->achievement_btn; }, {"achievements"}},
        {"sound", [this] { return home->sound_btn; }, {"sound"}},
        {"help", [this] { return home->help_btn; }, {"help"}},
        {"watch", [this] { return home->watch_btn; }, {"watch"}},
        {"best bar", [this] { return home->best_label->getParent(); }, {}},
        {"best figure", [this] { return home->best_label; }, {}},
        {"sign-in item", [this] { return home->connectItem; }, {"sign out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // The best bar and the watch button exist only if there is a best distance and a run to
        // watch, so both are arranged before the menu is built.
        UserDefault::getInstance()->setIntegerForKey(Gameplay::kBestKey, 120);
        Homepage::best_run_to_watch = [] { return true; };
        Director::getInstance()->reset();
        *shares = 0;
        *watches = 0;
        showHome();
        playtest::settle();
        frames(1);
        // Signed in, a tap that reaches the sign-in item signs the player out, and that is how a
        // touch passing through the best figure would show.
        ASSERT_TRUE(StateManager::IsSignedIn());
        backend->clearRequests();

        Node* node = c.target();
        // The box is in the coordinates of the node's parent, so it is the parent that converts
        // its centre to the screen.
        const Rect box = node->getBoundingBox();
        const Vec2 centre = node->getParent()->toWorld({box.getMidX(), box.getMidY()});
        tapAt(centre);
        playtest::settle();
        // Long enough for the fade into a run. The calls around it let backend work finish, both
        // what the tap asked for and what came up during these frames.
        frames(20);
        playtest::settle();

        // Every effect that can be seen is gathered, not just the expected one, so a tap that also
        // does another button's work fails. For the best bar and its figure the set must stay
        // empty.
        std::set<std::string> work;
        if (running<Gameplay>()) work.insert("play");
        if (*shares > 0) work.insert("share");
        if (*watches > 0) work.insert("watch");
        if (storedSound() == 1) work.insert("sound");
        // The running scene is asked again, because after the play button the menu that home
        // points to has been replaced.
        if (running<Homepage>() && running<Homepage>()->help_popup) work.insert("help");
        for (const std::string& r : backend->requests()) {
            // Matched by its beginning, since the leaderboard's id follows the name in the
            // request.
            if (r.rfind("showLeaderboard", 0) == 0) work.insert("leaderboard");
            if (r == "showAchievements") work.insert("achievements");
            if (r == "signOut") work.insert("sign out");
            if (r == "signIn") work.insert("sign in");
        }
        EXPECT_EQ(work, c.work) << "tapped at " << centre.x << ", " << centre.y;
    }
}

// "Watch your best run" shows only where the platform holds one, at the end of the row of small
// buttons; its press asks the activity with a click, not while the help picture is open. It is
// the platform's button: the scene's digest is the same with it and without it, as a replay of
// the same input elsewhere (with no such file) must find.
TEST_F(MenuTest, TheWatchButtonShowsOnlyWithABestRunToWatchAndStaysOutOfTheDigest) {
    struct Case {
        const char* name;
        std::function<bool()> toWatch;
        bool shows;
    };
    const Case cases[] = {
        {"no platform answer", nullptr, false},
        {"no best run", [] { return false; }, false},
        {"a best run", [] { return true; }, true},
    };
    // Equal digests fall together in a set, so three menus that look the same to the digest leave
    // a single entry.
    std::set<std::string> digests;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance()->reset();
        Homepage::best_run_to_watch = c.toWatch;
        showHome();
        StateDigest digest;
        // Taken before any tap, so that the menus are compared as they were built.
        digest.addTree(Director::getInstance()->getRunningScene());
        digests.insert(digest.hex());
        ASSERT_EQ(home->watch_btn != nullptr, c.shows);
        if (!c.shows) continue;
        EXPECT_EQ(home->watch_btn->getNormalPicture(), "watch.png");
        EXPECT_EQ(home->watch_btn->getPosition(), Vec2(1120, 140));

        audio->clear();
        tapAt({960, 140});  // help: every button off
        tapAt({1120, 140});
        EXPECT_EQ(*watches, 0) << "disabled under the help picture";
        // The key handler is called directly and closes the help without a click, so the next tap
        // finds the watch button enabled.
        home->onKeyReleased(KeyCode::KEY_BACK, nullptr);  // closes the help
        tapAt({1120, 140});
        EXPECT_EQ(*watches, 1);
        // Of the three taps, the help button and the second one on watch click; the tap on the
        // disabled button and the closing by key add nothing.
        EXPECT_EQ(clicks(), 2) << "help and watch click";
    }
    EXPECT_EQ(digests.size(), 1u) << "the button changes no digest";
}
