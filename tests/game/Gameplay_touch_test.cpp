// The pedal area, the first touch and its intro, and the back key.

#include "engine/actions.h"
#include "runner_fixture.h"

using namespace engine;
using gametest::RunnerTest;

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
        frames(f.frame - static_cast<int>(driver().frame()));
        EXPECT_EQ(game->hero->getPictureName(), f.picture) << "frame " << f.frame;
    }
    driver().touchMove(0, {1101, 100});  // moving inside the pedal during the intro: still no run
    frames(42 - static_cast<int>(driver().frame()));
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
    EXPECT_EQ(audio->calls()[0].file, "sound/Jungle_theme.mp3");
    EXPECT_TRUE(audio->calls()[0].loop);
    // A later touch never restarts the intro.
    driver().tap(3, {640, 400});
    frames(2);
    EXPECT_EQ(logCount("touch111"), 1);
}

TEST_F(RunnerTest, NoMusicWhenSoundIsOff) {
    Homepage::sound_flag = 1;
    startRun();
    EXPECT_TRUE(game->update_started);
    EXPECT_EQ(audio->count("playMusic"), 0);
}

TEST_F(RunnerTest, BackKeyStopsTheMusicHidesTheBannerAndFadesHomeInEveryState) {
    for (int state = 0; state < 2; ++state) {
        engine::Director::getInstance()->reset();
        audio->clear();
        firebase::admob::testing::clearCalls();
        game = nullptr;
        Homepage::sound_flag = state;  // sound off: the music is stopped all the same
        if (state == 0)
            startRun();
        else
            start();
        driver().keyReleased(59);  // any other key does nothing
        frames(1);
        EXPECT_FALSE(engine::Director::getInstance()->isEnded());
        driver().keyReleased(6);
        frames(1);
        ASSERT_EQ(audio->count("stopMusic"), 1);
        EXPECT_EQ(firebase::admob::testing::count("BannerView", "Hide"), 1u);
        // A fade of 1.0 s into the home menu.
        int fadeFrames = 1;
        while (engine::Director::getInstance()->isFading() && fadeFrames < 200) {
            frames(1);
            ++fadeFrames;
        }
        EXPECT_EQ(fadeFrames, 60);
        EXPECT_NE(dynamic_cast<Homepage*>(runningLayer()), nullptr);
        EXPECT_FALSE(engine::Director::getInstance()->isEnded());
    }
}

TEST_F(RunnerTest, PedalAreaBoundsAreInclusive) {
    struct Case {
        Vec2 at;
        bool runs;
    };
    const Case cases[] = {{{970, 0}, true},    {{1230, 200}, true},  {{970, 200}, true},   {{1230, 0}, true},
                          {{969, 100}, false}, {{1231, 100}, false}, {{1100, 201}, false}, {{1100, -1}, false}};
    startRun();
    for (const Case& c : cases) {
        driver().touchDown(0, c.at);
        frames(1);
        EXPECT_EQ(game->is_running, c.runs) << c.at.x << "," << c.at.y;
        driver().touchCancel(0, c.at);  // leaves the pedal as it is
        frames(1);
        EXPECT_EQ(game->is_running, c.runs);
        game->is_running = false;
    }
}

TEST_F(RunnerTest, SlidingOutOfThePedalStopsTheRunAndBackInRestartsIt) {
    startRun();
    holdPedal();
    frames(1);
    ASSERT_TRUE(game->is_running);
    driver().touchMove(0, {900, 100});
    frames(1);
    EXPECT_FALSE(game->is_running);
    driver().touchMove(0, {1000, 100});
    frames(1);
    EXPECT_TRUE(game->is_running);
    // A second finger moving anywhere outside switches the pedal off.
    driver().touchDown(1, {640, 500});
    driver().touchMove(1, {650, 500});
    frames(1);
    EXPECT_FALSE(game->is_running);
    driver().touchMove(0, {1001, 100});
    frames(1);
    ASSERT_TRUE(game->is_running);
    // Ending outside (after sliding out) leaves it off; ending inside switches it off.
    driver().touchUp(1, {640, 500});
    frames(1);
    EXPECT_TRUE(game->is_running);
    driver().touchUp(0, {1001, 100});
    frames(1);
    EXPECT_FALSE(game->is_running);
}
