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

TEST_F(RunnerTest, APedalHeldBeforeTheRunStartsIsHeldWhenItStarts) {
    // Ids: the mouse (0), a finger (1), the Right arrow's touch (101). Pressed as the tap that
    // starts the intro or during the intro; the intro ends in frame 43.
    enum class Then { Holds, SlidesOut, Lifts, IsCancelled };
    struct Case {
        const char* name;
        int id;
        bool startsTheIntro;  // the pedal touch is the first touch
        Then then;            // in frame 30, still in the intro
        bool runs;
    };
    const Case cases[] = {
        {"mouse held from the first tap", 0, true, Then::Holds, true},
        {"finger pressed in the intro", 1, false, Then::Holds, true},
        {"key pressed in the intro", 101, false, Then::Holds, true},
        {"key held from the first tap", 101, true, Then::Holds, true},
        {"slid out of the pedal", 1, false, Then::SlidesOut, false},
        {"let go in the intro", 0, true, Then::Lifts, false},
        {"cancelled in the intro", 1, false, Then::IsCancelled, false},
    };
    const Vec2 pedal{1100, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        start();
        if (c.startsTheIntro) {
            driver().touchDown(c.id, pedal);
            frames(1);
        } else {
            driver().tap(7, {640, 400});
            frames(20);
            driver().touchDown(c.id, pedal);
        }
        frames(30 - static_cast<int>(driver().frame()) - 1);
        if (c.then == Then::SlidesOut) driver().touchMove(c.id, {640, 100});
        if (c.then == Then::Lifts) driver().touchUp(c.id, pedal);
        if (c.then == Then::IsCancelled) driver().touchCancel(c.id, pedal);
        frames(42 - static_cast<int>(driver().frame()));
        ASSERT_FALSE(game->update_started);
        EXPECT_FALSE(game->is_running);
        frames(1);  // frame 43: the intro ends
        ASSERT_TRUE(game->update_started);
        EXPECT_EQ(game->is_running, c.runs);
        frames(30);
        EXPECT_EQ(game->distance > 0, c.runs);
        if (!c.runs) continue;
        // Held as any pedal touch is: lifting it inside the area stops the run.
        driver().touchUp(c.id, pedal);
        frames(1);
        EXPECT_FALSE(game->is_running);
    }
}
