// What holds the hero up: the pull, landing on ground lines with the foot box, the head bump
// under upper platforms. The stick's part is with the bridge.

#include "engine/actions.h"
#include "runner_fixture.h"

using namespace engine;
using gametest::RunnerTest;

namespace {
class SupportTest : public RunnerTest {
protected:
    // A runner on the ledge map: ground at 128, a ledge at 256 over the hero, an upper
    // platform (underside 400) 1900 units further on.
    void startOnLedgeMap() {
        useFixtureMap("ledge.tmx");
        startRun();
    }
    void onlyGround(int32_t x, int32_t y, int32_t width) {
        game->ground_x = {x};
        game->ground_y = {y};
        game->ground_width = {width};
    }
    float heroY() const { return game->hero->getPositionY(); }
};
}  // namespace

TEST_F(SupportTest, StandingStillIsAPullAndALandingInEveryFrame) {
    startOnLedgeMap();
    for (int i = 0; i < 30; ++i) {
        frames(1);
        ASSERT_FLOAT_EQ(heroY(), 128) << "frame " << i;
        ASSERT_FALSE(game->is_falling) << "frame " << i;
    }
    // Without ground the pull alone moves the hero, 12 a frame.
    game->ground_x.clear(), game->ground_y.clear(), game->ground_width.clear();
    frames(3);
    EXPECT_FLOAT_EQ(heroY(), 128 - 36);
    EXPECT_TRUE(game->is_falling);
}

TEST_F(SupportTest, TheFootBoxIsTheLowerLeft80Units) {
    startOnLedgeMap();
    frames(1);  // the first step lands the hero in its standing picture
    ASSERT_EQ(game->hero->getPictureName(), "hero.png");
    const float left = game->hero->getBoundingBox().getMinX();  // the hero box is 96 wide
    struct Case {
        float from, to;  // a ground line at 120 under the hero, in scene units
        bool lands;
    };
    const Case cases[] = {
        {left - 100, left, true},        // ends on the box's left edge: shared edges count
        {left - 100, left - 1, false},   // ends just short of it
        {left + 80, left + 200, true},   // starts on the foot box's right edge
        {left + 81, left + 200, false},  // under the hero box but right of the feet
    };
    for (const Case& c : cases) {
        game->hero->setPositionY(128);
        onlyGround(static_cast<int32_t>(c.from), 120, static_cast<int32_t>(c.to - c.from));
        frames(1);
        EXPECT_EQ(heroY() == 120, c.lands) << c.from << ".." << c.to << ": y " << heroY();
    }
}

TEST_F(SupportTest, TheRisePassesThroughALedgeAndTheWayDownLandsOnIt) {
    startOnLedgeMap();
    session->pressJump();
    frames(1);  // the touch; the jump's first step is in the next frame
    // The rise: 224 in 18 frames, neither pulled nor landed although the feet cross the ledge.
    for (int i = 1; i < 18; ++i) {
        frames(1);
        ASSERT_NEAR(heroY(), 128 + 224.0f * i / 18, 1e-3) << "rise frame " << i;
        ASSERT_TRUE(game->is_jumping);
        ASSERT_FALSE(game->is_falling);
    }
    // The top turns is_falling on in the 18th frame and the pull starts at once.
    frames(1);
    EXPECT_NEAR(heroY(), 352 - 12, 1e-3);
    EXPECT_TRUE(game->is_jumping);
    EXPECT_TRUE(game->is_falling);
    // Past the 0.06 s wait the pull adds to the jump's own way down: more than 12 a frame,
    // until the feet meet the ledge, which ends the jump.
    float before = heroY();
    int frame = 0;
    while (game->hero->isRunningAction(Gameplay::kJumpTag) && frame < 40) {
        frames(1);
        ++frame;
        if (frame > 4 && game->is_jumping) {
            EXPECT_GT(before - heroY(), 12) << "down frame " << frame;
        }
        before = heroY();
    }
    EXPECT_LT(frame, 4 + 18) << "landed before the way down of the jump alone would end";
    EXPECT_FLOAT_EQ(heroY(), 256);
    EXPECT_FALSE(game->is_jumping);
    EXPECT_FALSE(game->is_falling);
    frames(10);
    EXPECT_FLOAT_EQ(heroY(), 256);
    // Off the ledge's end the hero drops back to the ground.
    holdPedal();
    frames(30);
    EXPECT_FLOAT_EQ(heroY(), 128);
}

TEST_F(SupportTest, ALandingShowsTheStandingPictureOnlyWhenNeitherRunningNorDucking) {
    startOnLedgeMap();
    struct Case {
        bool running, ducking;
        const char* picture;
    };
    for (Case c :
         {Case{false, false, "hero.png"}, Case{true, false, "JumpFrame.png"}, Case{false, true, "hero_down.png"}}) {
        game->hero->setTexture(c.ducking ? "hero_down.png" : "JumpFrame.png");
        game->is_ducking = c.ducking;
        game->hero->stopAllActions();
        // A run animation that never changes the picture stands for the real one.
        if (c.running) game->hero->runAction(DelayTime::create(10))->setTag(Gameplay::kRunTag);
        game->is_running = c.running;
        game->hero->setPositionY(140);
        frames(1);
        EXPECT_FLOAT_EQ(heroY(), 128);
        EXPECT_EQ(game->hero->getPictureName(), c.picture) << c.running << c.ducking;
    }
}

TEST_F(SupportTest, AHeadBumpDuringTheRiseStopsIt141BelowThePlatform) {
    startOnLedgeMap();
    // The platform (underside 400, x 2400..2700) over the hero; the ledge is far behind.
    game->chunk_map->setPositionX(-2000);
    frames(5);
    ASSERT_FLOAT_EQ(heroY(), 128);
    holdPedal();  // the run animation is going, and the bump stops it with the jump
    frames(2);
    ASSERT_TRUE(game->hero->isRunningAction(Gameplay::kRunTag));
    session->pressJump();
    frames(1);
    ASSERT_TRUE(game->is_jumping);
    const bool bumped = driver().runUntil([&] { return !game->is_jumping; }, 30);
    ASSERT_TRUE(bumped);
    // The head box (top 40 units) met the line at 400 during the rise.
    EXPECT_FLOAT_EQ(heroY(), 400 - 141);
    EXPECT_FALSE(game->hero->isRunningAction(Gameplay::kJumpTag));
    EXPECT_FALSE(game->is_falling);
    frames(1);
    EXPECT_FLOAT_EQ(heroY(), 400 - 141 - 12);  // pulled down from the next frame on
    EXPECT_TRUE(driver().runUntil([&] { return heroY() == 128; }, 30));
}

TEST_F(SupportTest, NoBumpUnlessTheJumpRises) {
    startOnLedgeMap();
    game->chunk_map->setPositionX(-2000);
    // A platform low enough to meet the standing hero's head: no jump, no bump.
    game->upper_y = {250};
    frames(5);
    EXPECT_FLOAT_EQ(heroY(), 128);
    // Coming down past the top through the same line: no bump either.
    game->upper_y = {400};
    game->hero->setPositionY(300);
    game->is_jumping = true;
    game->is_falling = true;
    frames(1);
    EXPECT_FLOAT_EQ(heroY(), 288);
}
