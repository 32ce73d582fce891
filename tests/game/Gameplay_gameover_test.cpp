// The end of a run: game over, the farewells of a contact and of a fall (the burn's is with
// the bridge), the fade to the result screen, and what still works meanwhile.

#include "engine/actions.h"
#include "resultscreen.h"
#include "runner_fixture.h"

using namespace engine;
using gametest::RunnerTest;

namespace {
// These tests end a run by contact or by a fall and follow it frame by frame until the result
// screen, or until replay or the back key leaves the run early. A contact stops the step at once
// and plays pictures on the hero, whereas a fall keeps the step running until the hero has left
// the screen. The helpers load a small map, start the run and read the recorded sound and banner
// calls. The map has to be chosen before the run starts, and the frame counts assume 60 frames a
// second.
class GameOverTest : public RunnerTest {
protected:
    void startOn(const char* map) {
        useFixtureMap(map);
        startRun();
        frames(1);
    }
    // The cast yields null for a layer of another type, so this stays false until the result
    // screen is the running layer.
    bool onResultScreen() const { return dynamic_cast<resultscreen*>(runningLayer()) != nullptr; }
    int effects(const std::string& file) const {
        int n = 0;
        for (const auto& c : audio->calls()) n += c.op == "playEffect" && c.file == file;
        return n;
    }
    int bannerHides() const { return static_cast<int>(firebase::admob::testing::count("BannerView", "Hide")); }
    // Walks into the first gap of bridge.tmx (at 1400) with the pedal held.
    void walkIntoTheGap() {
        // Puts the gap 100 to the right of the hero: with the hero at 500 the map goes to -800,
        // and -800 + 1400 is 600. At 10 units a frame the pedal covers that in about ten frames,
        // well within the limit of 120.
        game->chunk_map->setPositionX(game->hero->getPositionX() - 1300);
        holdPedal();
        ASSERT_TRUE(driver().runUntil([&] { return game->is_game_over; }, 120));
    }
};
}  // namespace

TEST_F(GameOverTest, ADeathByContactShowsFourPicturesAndFadesToTheResultScreen) {
    struct Case {
        const char* name;
        // A pointer to member, because each pass of the loop has a new game object; the list is
        // looked up in it only after the start.
        std::vector<Sprite*> Gameplay::*list;
        size_t index;
        float heroX;
        Color3B colour;
    };
    const Case cases[] = {
        {"rabbit", &Gameplay::rabbits, 2, 500 - 80, Color3B::WHITE},
        {"spikes", &Gameplay::spikes, 0, 500, Color3B::WHITE},
        {"fire", &Gameplay::fires, 0, 500, Color3B::BLACK},
        {"bird", &Gameplay::birds, 0, 500, Color3B::WHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        startOn("hazards.tmx");
        bringToHero((game->*c.list)[c.index], 10);
        game->hero->setPositionY(140);  // the death puts the hero back at 128
        frames(1);
        ASSERT_TRUE(game->is_game_over);
        EXPECT_FALSE(game->isScheduledUpdate());
        EXPECT_FALSE(game->jump_button->isEnabled());
        EXPECT_FALSE(game->down_button->isEnabled());
        EXPECT_FALSE(game->is_running);
        EXPECT_EQ(game->hero->getPosition(), Vec2(c.heroX, 128));
        EXPECT_EQ(game->hero->getColor(), c.colour);
        EXPECT_EQ(audio->count("stopMusic"), 1);
        // Being the last call, the fall sound comes after the music was stopped.
        EXPECT_TRUE(audio->calls().back().op == "playEffect" && audio->calls().back().file == "sound/fall.mp3");
        EXPECT_EQ(bannerHides(), 1);
        struct Frame {
            int after;  // frames after the death
            const char* picture;
        };
        int at = 0;
        // The first picture comes with the sequence's first step, the next ones 0.1 s apart.
        for (Frame f : {Frame{1, "death/2.png"}, Frame{5, "death/2.png"}, Frame{6, "death/3.png"},
                        Frame{12, "death/4.png"}, Frame{18, "death/5.png"}, Frame{23, "death/5.png"}}) {
            // Runs only the frames still lacking since the previous entry: 1, 4, 1, 6, 6 and 5.
            // The pairs 5 and 6 check that a picture changes in exactly that frame.
            frames(f.after - at);
            at = f.after;
            EXPECT_EQ(game->hero->getPictureName(), f.picture) << f.after;
            EXPECT_FLOAT_EQ(game->hero->getPositionY(), 128);
        }
        EXPECT_FALSE(Director::getInstance()->isFading());
        // Four pictures of six frames each make 24, so frame 23 must not be fading yet.
        frames(1);  // 0.4 s after the death
        EXPECT_TRUE(Director::getInstance()->isFading());
        EXPECT_TRUE(driver().runUntil([&] { return onResultScreen(); }, 20));
        EXPECT_EQ(effects("sound/fall.mp3"), 1);
    }
}

TEST_F(GameOverTest, WithSoundOffGameOverPlaysNothingAndStopsNoMusic) {
    Homepage::sound_flag = 1;
    startOn("hazards.tmx");
    bringToHero(game->spikes[0], 10);
    frames(1);
    ASSERT_TRUE(game->is_game_over);
    EXPECT_EQ(audio->count("stopMusic"), 0);
    EXPECT_EQ(audio->count("playEffect"), 0);
    // The banner is hidden whatever the sound setting.
    EXPECT_EQ(bannerHides(), 1);
}

TEST_F(GameOverTest, AFallIntoAGapDiesBelow115AndLeavesBelowMinus100) {
    startOn("bridge.tmx");
    walkIntoTheGap();
    EXPECT_LT(game->hero->getPositionY(), 115);
    // Falling 12 a frame from 128 gives 116, then 104, the first height under 115. A death noticed
    // a frame late would be below this lower bound.
    EXPECT_GE(game->hero->getPositionY(), 115 - 12);
    EXPECT_EQ(logCount("goddddddddddddddddddddddd"), 1);
    EXPECT_FLOAT_EQ(game->hero->getRotation(), 60);
    EXPECT_FALSE(game->is_running);
    // The step goes on pulling the hero down; the pedal cannot switch the world on again.
    EXPECT_TRUE(game->isScheduledUpdate());
    const float mapX = game->chunk_map->getPositionX();
    // The pedal finger was never lifted, so this move reaches a held pedal, which would normally
    // set the world running.
    driver().touchMove(scenarios::RunnerSession::kPedalTouch, {1101, 100});
    float y = game->hero->getPositionY();
    // Stops before the frame that would go below the limit. From 104, seventeen frames reach
    // exactly -100, still without a fade; the next one gives -112.
    while (y - 12 >= -100) {
        frames(1);
        ASSERT_FLOAT_EQ(game->hero->getPositionY(), y - 12);
        ASSERT_FALSE(Director::getInstance()->isFading());
        y -= 12;
    }
    EXPECT_FALSE(game->is_running);
    EXPECT_EQ(game->chunk_map->getPositionX(), mapX);
    frames(1);  // below -100: the step stops itself and the fade starts
    EXPECT_LT(game->hero->getPositionY(), -100);
    EXPECT_FALSE(game->isScheduledUpdate());
    EXPECT_TRUE(Director::getInstance()->isFading());
    EXPECT_TRUE(driver().runUntil([&] { return onResultScreen(); }, 20));
    // The hero was under 115 in every frame of the fall, yet the game over was entered once.
    EXPECT_EQ(logCount("goddddddddddddddddddddddd"), 1);
    EXPECT_EQ(bannerHides(), 1);
}

TEST_F(GameOverTest, AHazardMetWhileFallingStartsItsOwnDeathAndASecondGameOver) {
    startOn("hazards.tmx");
    // No ground: the hero falls where it stands, then meets the spikes on the way down.
    game->ground_x.clear(), game->ground_y.clear(), game->ground_width.clear();
    ASSERT_TRUE(driver().runUntil([&] { return game->is_game_over; }, 10));
    EXPECT_EQ(logCount("goddddddddddddddddddddddd"), 1);
    bringToHero(game->spikes[0], 10);
    frames(1);
    EXPECT_EQ(logCount("spikes"), 1);
    // Each of the two deaths runs the whole game over, so the hide and the sound are both counted
    // twice.
    EXPECT_EQ(bannerHides(), 2);
    EXPECT_EQ(effects("sound/fall.mp3"), 2);
    EXPECT_FALSE(game->isScheduledUpdate());
    // The contact lifts the hero from the fall to ground height, and with the step stopped nothing
    // pulls it down again.
    EXPECT_FLOAT_EQ(game->hero->getPositionY(), 128);
    frames(1);
    EXPECT_EQ(game->hero->getPictureName(), "death/2.png");
    EXPECT_TRUE(driver().runUntil([&] { return onResultScreen(); }, 40));
}

TEST_F(GameOverTest, ReplayAndTheBackKeyStillWorkDuringAFarewell) {
    for (bool replay : {true, false}) {
        SCOPED_TRACE(replay ? "replay" : "back key");
        restart();
        startOn("hazards.tmx");
        bringToHero(game->spikes[0], 10);
        // The first frame kills and two more pass, well short of the 24 after which the fade to
        // the result screen would begin.
        frames(3);
        ASSERT_TRUE(game->is_game_over);
        if (replay) {
            session->tapReplay();
            frames(2);
            EXPECT_TRUE(Director::getInstance()->isFading());
            frames(20);
            EXPECT_NE(dynamic_cast<Gameplay*>(runningLayer()), nullptr);
            // The fixture's pointer still names the ended run, so a different address shows that
            // replay built a new one.
            EXPECT_NE(runningLayer(), game);
            EXPECT_FALSE(onResultScreen());
        } else {
            driver().keyReleased(6);
            frames(1);
            EXPECT_TRUE(Director::getInstance()->isFading());
            EXPECT_TRUE(driver().runUntil([&] { return dynamic_cast<Homepage*>(runningLayer()) != nullptr; }, 40));
        }
    }
}
