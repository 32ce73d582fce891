// The runner as it stands before the first touch, its buttons, the intro and the back key.

#include "engine/actions.h"
#include "runner_fixture.h"

using namespace engine;
using gametest::RunnerTest;

// Miles belong to one run, while gifts and rabbits are totals that carry over. The stale 77 must
// therefore become 0, and the stored 42 and 5 must appear in the counters; they are written before
// start() because set-up reads them.
TEST_F(RunnerTest, SetUpBuildsTheSceneWithCountersFromTheStoredTotals) {
    UserDefault::getInstance()->setIntegerForKey("cheerys", 42);
    UserDefault::getInstance()->setIntegerForKey("Rabbitkilled", 5);
    UserDefault::getInstance()->flush();
    Gameplay::Miles = 77;
    start();
    EXPECT_EQ(Gameplay::Miles, 0);
    EXPECT_EQ(Gameplay::gifts, 42);
    EXPECT_EQ(Gameplay::Rabbit_count, 5);
    EXPECT_EQ(game->miles_label->getString(), "0");
    EXPECT_EQ(game->gifts_label->getString(), "42");
    EXPECT_EQ(game->hero->getPictureName(), "taptotouch/11.png");
    EXPECT_EQ(game->hero->getPosition(), Vec2(500, 128));
    // The hero keeps the full size of its picture frame, not a trimmed one.
    EXPECT_EQ(game->hero->getContentSize(), game->hero->getSpriteFrame()->originalSize);
    EXPECT_FALSE(game->jump_button->isEnabled());
    EXPECT_FALSE(game->down_button->isEnabled());
    EXPECT_EQ(game->water_segment->getPosition(), Vec2(38400, 0));
    // An ASSERT, because the last coin is read by index right after it.
    ASSERT_EQ(game->water_coins.size(), 10u);
    EXPECT_EQ(game->water_coins[9]->getPosition(), Vec2(2560, 192));
    EXPECT_EQ(game->water_floor->getOpacity(), 0);
    EXPECT_FLOAT_EQ(game->water_floor->getScaleX(), 6.5f);
    EXPECT_EQ(game->walk_frames.size(), 6u);
    for (int i = 1; i <= 6; ++i) EXPECT_GE(logCount("frames " + std::to_string(i) + " "), 1);
    // The first chunk is drawn at random, so the range is checked and not one value; chunk 4 is
    // never the first.
    EXPECT_GE(game->chunk_index, 1);
    EXPECT_LE(game->chunk_index, 3);
    // Set-up asks the ad service for one standard banner of 320 x 40.
    ASSERT_EQ(firebase::admob::testing::count("BannerView", "Initialize"), 1u);
    // The recorded calls are searched for the one Initialize, whose arguments are kept as text.
    for (const auto& c : firebase::admob::testing::calls())
        if (c.object == "BannerView" && c.method == "Initialize") {
            EXPECT_NE(c.args.find("size=320x40 type=0"), std::string::npos);
        }
}

TEST_F(RunnerTest, ButtonsDoNothingBeforeTheIntroEnds) {
    start();
    driver.tap(0, {640, 400});  // the first touch starts the intro
    frames(2);
    driver.tap(1, {100, 68});  // jump, during the intro
    driver.tap(2, {270, 68});  // duck
    // The two waits add up to 32 frames, short of frame 43, where the buttons become enabled.
    frames(30);
    EXPECT_FALSE(game->is_jumping);
    EXPECT_FALSE(game->is_ducking);
    // The press handler writes this line even for a jump it refuses, so a count of 0 shows that
    // the disabled button never called it.
    EXPECT_EQ(logCount("preeeeeeee"), 0);
}

// Follows the intro frame by frame. Seven pictures of six frames make 42 frames, 0.7 s, running
// from frame 2 to frame 43; the flag is set in that last one, so the first step falls in frame 44.
TEST_F(RunnerTest, FirstTouchPlaysTheIntroAndTheStepStartsInFrame44) {
    start();
    holdPedal();  // frame 1, inside the pedal: starts the intro only
    frames(1);
    EXPECT_TRUE(game->intro_started);
    EXPECT_FALSE(game->is_running);
    EXPECT_TRUE(findSpritesByPicture(game, "blacklayer.png").empty());
    struct Frame {
        int frame;
        const char* picture;
    };
    // Frame 2 shows the first intro picture, then each one for six frames.
    const Frame pictures[] = {{2, "taptotouch/11.png"},  {8, "taptotouch/12.png"},  {14, "taptotouch/13.png"},
                              {20, "taptotouch/14.png"}, {26, "taptotouch/15.png"}, {32, "taptotouch/16.png"},
                              {38, "taptotouch/17.png"}};
    for (const Frame& f : pictures) {
        // The table holds absolute frame numbers, so this runs only the difference: from frame 2
        // to frame 8 it is six frames.
        frames(f.frame - static_cast<int>(driver.frame()));
        EXPECT_EQ(game->hero->getPictureName(), f.picture) << "frame " << f.frame;
    }
    driver.touchMove(0, {1101, 100});  // moving inside the pedal during the intro: still no run
    // The last frame before the intro's end: everything that the end switches on must still be
    // off.
    frames(42 - static_cast<int>(driver.frame()));
    EXPECT_FALSE(game->update_started);
    EXPECT_FALSE(game->is_running);
    EXPECT_EQ(logCount("touchlastttttttt"), 0);
    frames(1);  // frame 43
    EXPECT_TRUE(game->update_started);
    EXPECT_TRUE(game->jump_button->isEnabled());
    EXPECT_EQ(logCount("touchlastttttttt"), 1);
    for (const char* line : {"touch111", "touch222", "touch333", "touch444", "touch177777777"})
        EXPECT_EQ(logCount(line), 1) << line;
    EXPECT_EQ(audio->count("playMusic"), 1);
    // The theme must be the very first call on the recorder, so no other sound may come before it.
    EXPECT_EQ(audio->calls()[0].file, "sound/Jungle_theme.mp3");
    EXPECT_TRUE(audio->calls()[0].loop);
    // A later touch never restarts the intro.
    driver.tap(3, {640, 400});
    frames(2);
    EXPECT_EQ(logCount("touch111"), 1);
}

TEST_F(RunnerTest, NoMusicWhenSoundIsOff) {
    // Set after the fixture has put the flag to 0 and before the run starts, since the music
    // begins during startRun().
    Homepage::sound_flag = 1;
    startRun();
    EXPECT_TRUE(game->update_started);
    EXPECT_EQ(audio->count("playMusic"), 0);
}

// Takes the three reasons for a refusal one at a time, each set up so that it alone can stop the
// jump.
TEST_F(RunnerTest, JumpIsRefusedDuringAJumpWhileFallingAndDuringTheBounce) {
    startRun();
    driver.tap(1, {100, 68});
    frames(2);
    EXPECT_TRUE(game->is_jumping);
    EXPECT_TRUE(game->hero->isRunningAction(Gameplay::kJumpTag));
    EXPECT_EQ(game->hero->getPictureName(), "JumpFrame.png");
    // Kept to compare identity: a restarted jump would be another action under the same tag.
    Action* first = game->hero->getActionByTag(Gameplay::kJumpTag);
    driver.tap(1, {100, 68});  // during the jump
    frames(2);
    EXPECT_EQ(game->hero->getActionByTag(Gameplay::kJumpTag), first);
    // Both presses are logged, so the second tap did reach the handler and was turned down there.
    EXPECT_EQ(logCount("preeeeeeee"), 2);

    // The whole jump: up 224 in 0.3 s, the top, 0.06 s, down 224 in 0.3 s.
    frames(40);
    EXPECT_FALSE(game->is_jumping);
    EXPECT_FALSE(game->is_falling);
    EXPECT_NEAR(game->hero->getPositionY(), 128, 1e-3);
    EXPECT_EQ(game->hero->getPictureName(), "hero.png");

    // Set by hand with no jump action running, which leaves this flag as the only thing that can
    // refuse the tap.
    game->is_falling = true;
    driver.tap(1, {100, 68});
    frames(2);
    EXPECT_FALSE(game->hero->isRunningAction(Gameplay::kJumpTag));
    game->is_falling = false;

    // A one second delay under the bounce's tag stands in for a real bounce: it moves nothing and
    // outlasts the two frames checked.
    game->hero->runAction(DelayTime::create(1))->setTag(Gameplay::kBounceTag);
    driver.tap(1, {100, 68});
    frames(2);
    EXPECT_FALSE(game->hero->isRunningAction(Gameplay::kJumpTag));
    EXPECT_FALSE(game->is_jumping);
}

TEST_F(RunnerTest, JumpRisesTo224TurnsFallingAtTheTopAndComesBack) {
    startRun();
    driver.touchDown(1, {100, 68});
    frames(1);  // the touch arrives; the jump's first step is the next frame
    // 18 frames are the 0.3 s of the way up, ending at y 352.
    frames(18);
    EXPECT_NEAR(game->hero->getPositionY(), 128 + 224, 1e-3);
    EXPECT_TRUE(game->is_falling);
    EXPECT_TRUE(game->is_jumping);
    frames(3);  // the 0.06 s wait; its last frame already starts the way down
    EXPECT_NEAR(game->hero->getPositionY(), 128 + 224, 1e-3);
    frames(18);
    // The jump takes 0.66 s, or 39.6 frames. After 18 + 3 + 18 = 39 of them the hero is still just
    // above the ground, and the 40th lands it.
    EXPECT_TRUE(game->is_jumping);
    EXPECT_GT(game->hero->getPositionY(), 128);
    frames(1);
    EXPECT_NEAR(game->hero->getPositionY(), 128, 1e-3);
    EXPECT_FALSE(game->is_jumping);
}

TEST_F(RunnerTest, DuckingShowsTheLowPicturesAndReleasingRestoresThem) {
    startRun();
    // The glow is added by hand, so that both cases have one to look at: it must change its
    // picture only while the hero is powered.
    Sprite* glow = Sprite::create("glow.png");
    game->hero->addChild(glow);
    game->hero_glow = glow;
    struct Case {
        bool powered;
        const char* glowWhileDown;
        const char* glowAfter;
    };
    for (Case c : {Case{false, "glow.png", "glow.png"}, Case{true, "glow_down.png", "glow.png"}}) {
        game->is_powered = c.powered;
        glow->setTexture("glow.png");
        driver.touchDown(2, {270, 68});
        frames(1);
        EXPECT_TRUE(game->is_ducking);
        EXPECT_EQ(game->hero->getPictureName(), "hero_down.png");
        EXPECT_EQ(glow->getPictureName(), c.glowWhileDown);
        driver.touchUp(2, {270, 68});
        frames(1);
        EXPECT_FALSE(game->is_ducking);
        EXPECT_EQ(game->hero->getPictureName(), "hero.png");
        EXPECT_EQ(glow->getPictureName(), c.glowAfter);
    }
    // A cancelled touch ends the duck as well.
    driver.touchDown(2, {270, 68});
    frames(1);
    driver.touchCancel(2, {270, 68});
    frames(1);
    EXPECT_FALSE(game->is_ducking);
    EXPECT_EQ(game->hero->getPictureName(), "hero.png");
}

// State 0 leaves from a started run with sound on, state 1 before the first touch with sound off.
// The calls are cleared for each state, so the counts of 1 are per exit.
TEST_F(RunnerTest, BackKeyStopsTheMusicHidesTheBannerAndLeavesInEveryState) {
    for (int state = 0; state < 2; ++state) {
        engine::Director::getInstance()->reset();
        audio->clear();
        firebase::admob::testing::clearCalls();
        // The reset has destroyed the old scene, and startRun() builds a new one only when this
        // pointer is null.
        game = nullptr;
        Homepage::sound_flag = state;  // sound off: the music is stopped all the same
        if (state == 0)
            startRun();
        else
            start();
        driver.keyReleased(59);  // any other key does nothing
        frames(1);
        EXPECT_FALSE(engine::Director::getInstance()->isEnded());
        driver.keyReleased(6);
        frames(1);
        EXPECT_TRUE(engine::Director::getInstance()->isEnded());
        ASSERT_EQ(audio->count("stopMusic"), 1);
        EXPECT_EQ(firebase::admob::testing::count("BannerView", "Hide"), 1u);
    }
}

TEST_F(RunnerTest, ReplayButtonBuildsAFreshSceneThroughAFade) {
    UserDefault::getInstance()->setIntegerForKey("cheerys", 3);
    UserDefault::getInstance()->flush();
    startRun();
    holdPedal();
    frames(30);
    // Makes sure there is a distance to lose, or the zero after the replay would prove nothing.
    EXPECT_GT(Gameplay::Miles, 0);
    Scene* before = engine::Director::getInstance()->getRunningScene();
    driver.tap(1, {1150, 640});
    frames(2);
    EXPECT_TRUE(engine::Director::getInstance()->isFading());
    frames(20);
    Scene* after = engine::Director::getInstance()->getRunningScene();
    // The old scene may be gone by now, so its address is only compared and never read.
    EXPECT_NE(after, before);
    // The fixture's game pointer still means the old runner, so the new one is fetched from the
    // running scene.
    auto* fresh = dynamic_cast<Gameplay*>(after->getChildren().at(0).get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Gameplay::Miles, 0);
    // Read again from the stored total, unlike the miles, which start over.
    EXPECT_EQ(Gameplay::gifts, 3);
    EXPECT_FALSE(fresh->intro_started);
}
