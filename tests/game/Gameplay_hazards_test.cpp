// Hazards and pickups against the hero's box: stomps and rabbit deaths, coins of both kinds
// and the stored totals, spikes, fires and birds, and the heart's ten seconds of power.

#include <limits>

#include "engine/actions.h"
#include "engine/particle_system.h"
#include "runner_fixture.h"

using namespace engine;
using gametest::RunnerTest;

namespace {
class HazardsTest : public RunnerTest {
protected:
    // The hazards map (one of each, far apart, on flat ground at 128), past the intro and
    // with the hero standing.
    void startOnHazardsMap() {
        useFixtureMap("hazards.tmx");
        startRun();
        frames(1);
    }
    // Jumps and runs to just past the top: the hero drops from the next frame on.
    void jumpPastTheTop() {
        session->pressJump();
        frames(1);
        driver().runUntil([&] { return game->is_falling; }, 30);
        frames(1);
        session->releaseJump();
    }
    // Drops the hero past the top of a jump onto a rabbit standing dx right of it: the stomp's
    // frame runs.
    void dropOnto(Sprite* rabbit, float dx = 20) {
        jumpPastTheTop();
        bringToHero(rabbit, dx);
        game->hero->setPositionY(200);
        frames(1);
    }
    static int storedInt(const char* key) {
        UserDefault::getInstance()->reload();
        return UserDefault::getInstance()->getIntegerForKey(key, -1);
    }
    int effects(const std::string& file) const {
        int n = 0;
        for (const auto& c : audio->calls()) n += c.op == "playEffect" && c.file == file;
        return n;
    }
    Sprite* lone_rabbit() const { return game->rabbits[2]; }
};
}  // namespace

TEST_F(HazardsTest, ARabbitMetFromTheSideKillsUnlessPowered) {
    for (bool powered : {false, true}) {
        SCOPED_TRACE(powered ? "powered" : "unpowered");
        restart();
        startOnHazardsMap();
        game->is_powered = powered;
        bringToHero(lone_rabbit(), 40);
        frames(3);
        EXPECT_EQ(game->is_game_over, !powered);
        // "rabitt" in every frame of contact, the death stops the step after its first.
        EXPECT_EQ(logCount("rabitt"), powered ? 3 : 1);
        EXPECT_NE(game->rabbits[2], nullptr);
        EXPECT_EQ(Gameplay::Rabbit_count, 0);
    }
}

TEST_F(HazardsTest, ARisingHeroPassesThroughARabbit) {
    startOnHazardsMap();
    session->pressJump();
    frames(3);
    ASSERT_TRUE(game->is_jumping);
    ASSERT_FALSE(game->is_falling);
    bringToHero(lone_rabbit(), 20);
    game->hero->setPositionY(160);  // low enough to meet the rabbit's box
    frames(1);
    EXPECT_EQ(logCount("rabitt"), 1);
    EXPECT_FALSE(game->is_game_over);
    EXPECT_NE(game->rabbits[2], nullptr);
}

TEST_F(HazardsTest, AFallingHeroStompsARabbitAndHopsWithTheJumpRefused) {
    UserDefault::getInstance()->setIntegerForKey("Rabbitkilled", 41);
    UserDefault::getInstance()->flush();
    startOnHazardsMap();
    game->is_powered = true;  // powered or not, a stomp is a stomp
    Sprite* rabbit = lone_rabbit();
    const Vec2 rabbitAt = rabbit->getPosition();
    dropOnto(rabbit);
    EXPECT_EQ(game->rabbits[2], nullptr);
    EXPECT_FALSE(hasChild(game->chunk_map, rabbit));
    EXPECT_EQ(Gameplay::Rabbit_count, 42);
    EXPECT_EQ(storedInt("Rabbitkilled"), 42);  // flushed at once
    EXPECT_EQ(effects("sound/jumponrabbit.mp3"), 1);
    EXPECT_EQ(logCount("rabitt"), 0);
    ASSERT_TRUE(game->hero->isRunningAction(Gameplay::kBounceTag));
    EXPECT_FALSE(game->hero->isRunningAction(Gameplay::kJumpTag));
    EXPECT_FALSE(game->is_jumping);

    // The star where the rabbit stood: one change every 0.1 s, gone after 0.8 s.
    std::vector<Sprite*> stars = findSpritesByPicture(game->chunk_map, "star-rabbit1.png");
    ASSERT_EQ(stars.size(), 1u);
    Sprite* star = stars[0];
    EXPECT_EQ(star->getPosition(), rabbitAt);
    EXPECT_EQ(star->getAnchorPoint(), Vec2(0.5f, 0));
    struct Step {
        int frame;  // after the stomp's frame
        const char* picture;
        int opacity;
    };
    int at = 0;
    for (Step s :
         {Step{5, "star-rabbit1.png", 255}, Step{6, "star-rabbit2.png", 255}, Step{12, "star-rabbit1.png", 255},
          Step{18, "star-rabbit2.png", 255}, Step{24, "star-rabbit1.png", 255}, Step{30, "star-rabbit1.png", 100},
          Step{36, "star-rabbit1.png", 80}, Step{47, "star-rabbit1.png", 50}}) {
        frames(s.frame - at);
        at = s.frame;
        ASSERT_EQ(star->getParent(), game->chunk_map) << "frame " << s.frame;
        EXPECT_EQ(star->getPictureName(), s.picture) << "frame " << s.frame;
        EXPECT_EQ(star->getOpacity(), s.opacity) << "frame " << s.frame;
    }
    frames(1);
    EXPECT_FALSE(hasChild(game->chunk_map, star));
}

TEST_F(HazardsTest, TheHopRisesUpTo256AboveWhereItStartedWithinHalfASecond) {
    startOnHazardsMap();
    dropOnto(lone_rabbit());
    ASSERT_TRUE(game->hero->isRunningAction(Gameplay::kBounceTag));
    // The hop's own arc adds to the pull; the highest point the hero reaches shows it.
    float top = 0;
    int frame = 0;
    for (; game->hero->isRunningAction(Gameplay::kBounceTag) && frame < 60; ++frame) {
        frames(1);
        top = std::max(top, game->hero->getPositionY());
    }
    EXPECT_EQ(frame, 30);  // 0.5 s
    // The hop's arc of 256 less the pull of 12 a frame (already once in the stomp's own
    // frame) peaks 10 frames in.
    EXPECT_NEAR(top, 200 - 12 + 256 * 4 * (1.0f / 3) * (2.0f / 3) - 10 * 12, 0.5);
    EXPECT_FLOAT_EQ(game->hero->getPositionY(), 128);  // back on the ground
}

TEST_F(HazardsTest, AJumpTouchDuringTheHopIsRefused) {
    startOnHazardsMap();
    dropOnto(lone_rabbit());
    ASSERT_TRUE(game->hero->isRunningAction(Gameplay::kBounceTag));
    frames(4);
    session->tapJump();
    frames(2);
    EXPECT_EQ(logCount("preeeeeeee"), 2);  // the touch reached the jump closure
    EXPECT_FALSE(game->hero->isRunningAction(Gameplay::kJumpTag));
    EXPECT_FALSE(game->is_jumping);
}

TEST_F(HazardsTest, TwoRabbitsInOneFallingFrameTheFirstIsStompedTheSecondKills) {
    startOnHazardsMap();
    // Rabbits 1 and 2 stand 60 apart; both boxes meet the hero's.
    dropOnto(game->rabbits[0], -30);
    EXPECT_EQ(game->rabbits[0], nullptr);
    EXPECT_NE(game->rabbits[1], nullptr);
    EXPECT_EQ(logCount("rabitt"), 1);
    EXPECT_TRUE(game->is_game_over);
    EXPECT_EQ(Gameplay::Rabbit_count, 1);
}

TEST_F(HazardsTest, NeighbouringCoinsAreTakenInTwoFramesAndStoredAtOnce) {
    UserDefault::getInstance()->setIntegerForKey("cheerys", 9);
    UserDefault::getInstance()->flush();
    startOnHazardsMap();
    ASSERT_EQ(game->coins.size(), 2u);
    Sprite* first = game->coins[0];
    Sprite* second = game->coins[1];
    bringToHero(first, -20);
    frames(1);
    // The first goes; the second moved into its place and waits for the next frame.
    ASSERT_EQ(game->coins.size(), 1u);
    EXPECT_EQ(game->coins[0], second);
    EXPECT_FALSE(hasChild(game->chunk_map, first));
    EXPECT_EQ(Gameplay::gifts, 10);
    EXPECT_EQ(game->gifts_label->getString(), "10");
    EXPECT_EQ(storedInt("cheerys"), 10);
    EXPECT_EQ(effects("sound/berry_collect.mp3"), 1);
    int sparks = 0;
    for (const auto& child : game->chunk_map->getChildren())
        if (auto* p = dynamic_cast<ParticleSystemQuad*>(child.get())) {
            ++sparks;
            EXPECT_EQ(p->getPosition(), Vec2(9000, 160));
            EXPECT_EQ(p->getOpacity(), 250);
        }
    EXPECT_EQ(sparks, 1);
    frames(1);
    EXPECT_TRUE(game->coins.empty());
    EXPECT_EQ(Gameplay::gifts, 11);
    EXPECT_EQ(storedInt("cheerys"), 11);
}

// A stored total at the top stays there: one more coin or stomp never wraps it negative.
TEST_F(HazardsTest, TotalsAtTheLargestStoredValueStayThere) {
    constexpr int kTop = std::numeric_limits<int32_t>::max();
    UserDefault::getInstance()->setIntegerForKey("cheerys", kTop - 1);
    UserDefault::getInstance()->setIntegerForKey("Rabbitkilled", kTop);
    UserDefault::getInstance()->flush();
    startOnHazardsMap();
    bringToHero(game->coins[0], -20);
    frames(2);  // both coins, one a frame: the first reaches the top, the second stays there
    EXPECT_TRUE(game->coins.empty());
    EXPECT_EQ(Gameplay::gifts, kTop);
    EXPECT_EQ(game->gifts_label->getString(), std::to_string(kTop));
    EXPECT_EQ(storedInt("cheerys"), kTop);
    dropOnto(lone_rabbit());
    EXPECT_EQ(game->rabbits[2], nullptr);
    EXPECT_EQ(Gameplay::Rabbit_count, kTop);
    EXPECT_EQ(storedInt("Rabbitkilled"), kTop);
}

TEST_F(HazardsTest, WithSoundOffPickupsAndStompsPlayNothing) {
    Homepage::sound_flag = 1;
    startOnHazardsMap();
    bringToHero(game->coins[0], 0);
    frames(2);
    EXPECT_EQ(Gameplay::gifts, 2);
    dropOnto(lone_rabbit());
    EXPECT_EQ(Gameplay::Rabbit_count, 1);
    EXPECT_EQ(audio->count("playEffect"), 0);
}

TEST_F(HazardsTest, SpikesFiresAndBirdsKillUnlessPoweredAndDuckingPassesUnderTheBird) {
    struct Case {
        const char* name;
        std::vector<Sprite*> Gameplay::*list;
        bool powered, ducking;
        bool dies;
        const char* line;
        int lines;
    };
    const Case cases[] = {
        {"spikes", &Gameplay::spikes, false, false, true, "spikes", 1},
        {"spikes powered", &Gameplay::spikes, true, false, false, "spikes", 0},
        {"fire", &Gameplay::fires, false, false, true, "fireeeeeeeeeeee", 1},
        {"fire powered", &Gameplay::fires, true, false, false, "fireeeeeeeeeeee", 3},
        {"bird", &Gameplay::birds, false, false, true, "birddddddddd", 1},
        {"bird powered", &Gameplay::birds, true, false, false, "birddddddddd", 3},
        {"bird ducked", &Gameplay::birds, false, true, false, "birddddddddd", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        startOnHazardsMap();
        game->is_powered = c.powered;
        if (c.ducking) {
            session->holdDuck();
            frames(1);
        }
        bringToHero((game->*c.list)[0], 10);
        frames(3);
        EXPECT_EQ(game->is_game_over, c.dies);
        EXPECT_EQ(logCount(c.line), c.lines);
    }
}

TEST_F(HazardsTest, AWaterCoinIsAGiftAndTwentyMiles) {
    startRun();
    holdPedal();
    frames(5);
    ASSERT_EQ(Gameplay::Miles, 1);
    // A water coin (the sixth, 1536 into the water) in front of the hero.
    game->water_segment->setPositionX(500 - 1536 + 5);
    frames(1);
    EXPECT_EQ(game->water_coins[5], nullptr);
    EXPECT_EQ(Gameplay::gifts, 1);
    EXPECT_EQ(storedInt("cheerys"), 1);
    EXPECT_EQ(Gameplay::Miles, 21);
    EXPECT_EQ(game->miles_label->getString(), "21");
    // The count goes on from there, 0.2 a running frame (the water out of the way again).
    game->water_segment->setPositionX(Gameplay::kChunkWidth);
    const float after = game->distance;
    frames(5);
    EXPECT_NEAR(game->distance, after + 1, 1e-4);
}

TEST_F(HazardsTest, TheHeartPowersTheHeroForExactlyTenSecondsWhateverHappens) {
    startOnHazardsMap();
    Sprite* heart = game->heart_pickup;
    heart->setPositionY(128);  // at the hero's height rather than a jump's
    bringToHero(heart, -20);
    frames(1);
    ASSERT_TRUE(game->is_powered);
    EXPECT_EQ(game->heart_pickup, nullptr);
    EXPECT_FALSE(hasChild(game->chunk_map, heart));
    EXPECT_EQ(logCount("power true"), 1);
    ASSERT_NE(game->hero_glow, nullptr);
    EXPECT_EQ(game->hero_glow->getParent(), game->hero);
    EXPECT_EQ(game->hero_glow->getLocalZOrder(), -1);
    EXPECT_EQ(game->hero_glow->getPictureName(), "glow.png");
    EXPECT_EQ(game->hero_glow->getPosition(), Vec2(game->hero->getContentSize().width / 2, 0));
    const int pickedUp = session->frame();

    // Meanwhile: a fire passes harmlessly, a stomp and a duck stop the hero's actions.
    bringToHero(game->fires[0], 10);
    frames(5);
    EXPECT_FALSE(game->is_game_over);
    game->chunk_map->setPositionX(0);
    dropOnto(lone_rabbit());
    ASSERT_EQ(game->rabbits[2], nullptr);
    session->holdDuck();
    frames(2);
    EXPECT_EQ(game->hero_glow->getPictureName(), "glow_down.png");
    session->releaseDuck();

    driver().runUntil([&] { return !game->is_powered; }, 700);
    EXPECT_EQ(session->frame() - pickedUp, 600);
    EXPECT_EQ(game->hero_glow, nullptr);
    EXPECT_EQ(findSpritesByPicture(game->hero, "glow.png").size(), 0u);
    EXPECT_EQ(logCount("pos x maptile " + std::to_string(game->chunk_map->getPositionX())), 1);
    // Hazards kill again.
    bringToHero(game->spikes[0], 10);
    frames(1);
    EXPECT_TRUE(game->is_game_over);
}
