// The runner as it stands before the first touch, its buttons and the replay action.

#include "engine/actions.h"
#include "engine/application.h"
#include "runner_fixture.h"

using namespace engine;
using gametest::RunnerTest;

// Set-up reads the two stored totals, so they are written and flushed before start(). Each gets a
// different value, so a mix-up of the two keys would show.
TEST_F(RunnerTest, SetUpBuildsTheSceneWithCountersFromTheStoredTotals) {
    UserDefault::getInstance()->setIntegerForKey("cheerys", 42);
    UserDefault::getInstance()->setIntegerForKey("Rabbitkilled", 5);
    UserDefault::getInstance()->flush();
    // Miles is static and outlives a scene. 77 stands for the distance left by an earlier run,
    // which set-up has to bring back to 0.
    Gameplay::Miles = 77;
    start();
    EXPECT_EQ(Gameplay::Miles, 0);
    EXPECT_EQ(Gameplay::gifts, 42);
    EXPECT_EQ(Gameplay::Rabbit_count, 5);
    EXPECT_EQ(game->miles_label->getString(), "0");
    EXPECT_EQ(game->gifts_label->getString(), "42");
    EXPECT_EQ(game->hero->getPictureName(), "taptotouch/11.png");
    EXPECT_EQ(game->hero->getPosition(), Vec2(500, 128));
    EXPECT_EQ(game->hero->getContentSize(), game->hero->getSpriteFrame()->originalSize);
    EXPECT_FALSE(game->jump_button->isEnabled());
    EXPECT_FALSE(game->down_button->isEnabled());
    EXPECT_EQ(game->water_segment->getPosition(), Vec2(38400, 0));
    ASSERT_EQ(game->water_coins.size(), 10u);
    // The coins stand 256 apart with the first at 256, so index 9 is at 10 * 256 = 2560.
    EXPECT_EQ(game->water_coins[9]->getPosition(), Vec2(2560, 192));
    EXPECT_EQ(game->water_floor->getOpacity(), 0);
    EXPECT_FLOAT_EQ(game->water_floor->getScaleX(), 6.5f);
    EXPECT_EQ(game->walk_frames.size(), 6u);
    for (int i = 1; i <= 6; ++i) EXPECT_GE(logCount("frames " + std::to_string(i) + " "), 1);
    // Any of the three chunks may come first, so the test checks the range rather than one value.
    EXPECT_GE(game->chunk_index, 1);
    EXPECT_LE(game->chunk_index, 3);
    // Set-up asks the ad service for one standard banner of 320 x 40.
    ASSERT_EQ(firebase::admob::testing::count("BannerView", "Initialize"), 1u);
    // The count asserted above guarantees that this loop finds its call; with no such call it
    // would pass without checking anything.
    for (const auto& c : firebase::admob::testing::calls())
        if (c.object == "BannerView" && c.method == "Initialize") {
            EXPECT_NE(c.args.find("size=320x40 type=0"), std::string::npos);
        }
}

TEST_F(RunnerTest, ButtonsDoNothingBeforeTheIntroEnds) {
    start();
    driver().tap(0, {640, 400});  // the first touch starts the intro
    frames(2);
    driver().tap(1, {100, 68});  // jump, during the intro
    driver().tap(2, {270, 68});  // duck
    frames(30);
    EXPECT_FALSE(game->is_jumping);
    EXPECT_FALSE(game->is_ducking);
    // The jump closure logs this line even for a jump it refuses, so a count of 0 shows that the
    // tap did not get as far as the closure.
    EXPECT_EQ(logCount("preeeeeeee"), 0);
}

// The three grounds for refusal are set up one at a time: a real jump, then the falling flag
// alone, then an action with the bounce's tag.
TEST_F(RunnerTest, JumpIsRefusedDuringAJumpWhileFallingAndDuringTheBounce) {
    startRun();
    driver().tap(1, {100, 68});
    frames(2);
    EXPECT_TRUE(game->is_jumping);
    EXPECT_TRUE(game->hero->isRunningAction(Gameplay::kJumpTag));
    EXPECT_EQ(game->hero->getPictureName(), "JumpFrame.png");
    // Kept to compare by pointer: a second jump would put another action under the same tag, even
    // if the flags looked the same.
    Action* first = game->hero->getActionByTag(Gameplay::kJumpTag);
    driver().tap(1, {100, 68});  // during the jump
    frames(2);
    EXPECT_EQ(game->hero->getActionByTag(Gameplay::kJumpTag), first);
    EXPECT_EQ(logCount("preeeeeeee"), 2);

    // The whole jump: up 224 in 0.3 s, the top, 0.06 s, down 224 in 0.3 s.
    frames(40);
    // The jump lasts 0.66 s, about 40 frames at 60 a second, and with the two short waits above 44
    // have run, so the hero is down again.
    EXPECT_FALSE(game->is_jumping);
    EXPECT_FALSE(game->is_falling);
    EXPECT_NEAR(game->hero->getPositionY(), 128, 1e-3);
    EXPECT_EQ(game->hero->getPictureName(), "hero.png");

    // Set by hand with no jump running, which leaves the flag as the one reason to refuse. It is
    // cleared again below so that it cannot hide the bounce case.
    game->is_falling = true;
    driver().tap(1, {100, 68});
    frames(2);
    EXPECT_FALSE(game->hero->isRunningAction(Gameplay::kJumpTag));
    game->is_falling = false;

    // A plain delay is enough here because the refusal goes by the tag, not by what the action
    // does. Its one second outlasts the two frames that follow.
    game->hero->runAction(DelayTime::create(1))->setTag(Gameplay::kBounceTag);
    driver().tap(1, {100, 68});
    frames(2);
    EXPECT_FALSE(game->hero->isRunningAction(Gameplay::kJumpTag));
    EXPECT_FALSE(game->is_jumping);
}

TEST_F(RunnerTest, DuckingShowsTheLowPicturesAndReleasingRestoresThem) {
    startRun();
    Sprite* glow = Sprite::create("glow.png");
    game->hero->addChild(glow);
    // The glow is put in place by hand, without picking up a heart, so that is_powered can be
    // switched separately. The unpowered case shows that ducking then leaves the glow's picture
    // alone.
    game->hero_glow = glow;
    struct Case {
        bool powered;
        const char* glowWhileDown;
        const char* glowAfter;
    };
    for (Case c : {Case{false, "glow.png", "glow.png"}, Case{true, "glow_down.png", "glow.png"}}) {
        game->is_powered = c.powered;
        // Both cases start from the same picture, so nothing left by the one before can decide the
        // result.
        glow->setTexture("glow.png");
        driver().touchDown(2, {270, 68});
        frames(1);
        EXPECT_TRUE(game->is_ducking);
        EXPECT_EQ(game->hero->getPictureName(), "hero_down.png");
        EXPECT_EQ(glow->getPictureName(), c.glowWhileDown);
        driver().touchUp(2, {270, 68});
        frames(1);
        EXPECT_FALSE(game->is_ducking);
        EXPECT_EQ(game->hero->getPictureName(), "hero.png");
        EXPECT_EQ(glow->getPictureName(), c.glowAfter);
    }
    // A cancelled touch ends the duck as well.
    driver().touchDown(2, {270, 68});
    frames(1);
    driver().touchCancel(2, {270, 68});
    frames(1);
    EXPECT_FALSE(game->is_ducking);
    EXPECT_EQ(game->hero->getPictureName(), "hero.png");
}

// The pause button asks the platform to pause, in every state of a run, and does nothing else:
// the run goes on where it was (the platform stops the frames), the pedal stays as it was.
TEST_F(RunnerTest, ThePauseButtonAsksThePlatformToPauseAndStandsApartFromTheReplay) {
    int asked = 0;
    engine::Application::setPauseHandler([&] { ++asked; });
    start();
    frames(1);
    // Kept to show further down that pausing neither replaced the scene nor began a fade, as a
    // replay would.
    Scene* scene = engine::Director::getInstance()->getRunningScene();
    driver().tap(1, Gameplay::kPauseButtonPosition);  // on the tap-to-start screen
    frames(2);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(game->intro_started) << "the tap was the pause button's";
    startRun();
    holdPedal();
    frames(10);
    // Finger 2 is used because finger 0 is holding the pedal, and its touch must go on
    // undisturbed.
    driver().tap(2, Gameplay::kPauseButtonPosition);
    frames(2);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(game->is_running) << "the finger on the pedal still holds it";
    EXPECT_FALSE(engine::Director::getInstance()->isFading());
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene);
    // The handler refers to the local counter, so it is removed before that goes out of scope, and
    // ahead of the ASSERTs below, which can leave the test early.
    engine::Application::setPauseHandler({});

    std::vector<Button*> pause, replay;
    game->forEachInDrawOrder([&](Node* n) {
        if (auto* b = dynamic_cast<Button*>(n)) {
            if (b->getNormalPicture() == "pause.png") pause.push_back(b);
            if (b->getNormalPicture() == "replay.png") replay.push_back(b);
        }
    });
    ASSERT_EQ(pause.size(), 1u);
    ASSERT_EQ(replay.size(), 1u);
    // The difference is signed: the pause button has to be to the right of the replay button as
    // well as more than 600 units away.
    EXPECT_GT(pause[0]->getPositionX() - replay[0]->getPositionX(), 600)
        << "a thumb aiming at one never meets the other";
}

TEST_F(RunnerTest, ReplayButtonBuildsAFreshSceneThroughAFade) {
    UserDefault::getInstance()->setIntegerForKey("cheerys", 3);
    UserDefault::getInstance()->flush();
    startRun();
    holdPedal();
    frames(30);
    // Without some distance on the counter, the check for 0 after the replay would prove nothing.
    EXPECT_GT(Gameplay::Miles, 0);
    Scene* before = engine::Director::getInstance()->getRunningScene();
    driver().tap(1, Gameplay::kReplayButtonPosition);
    frames(2);
    EXPECT_TRUE(engine::Director::getInstance()->isFading());
    frames(20);
    Scene* after = engine::Director::getInstance()->getRunningScene();
    EXPECT_NE(after, before);
    // The fixture's game pointer was set for the old runner, so the new one is taken from the new
    // scene, as its first child.
    auto* fresh = dynamic_cast<Gameplay*>(after->getChildren().at(0).get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Gameplay::Miles, 0);
    EXPECT_EQ(Gameplay::gifts, 3);
    EXPECT_FALSE(fresh->intro_started);
}
