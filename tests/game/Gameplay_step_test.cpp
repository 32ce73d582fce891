// The per-frame step's own steps: scrolling, distance, enemies waking, the water and the
// chunk cycle, and the banner.

#include <map>

#include "engine/actions.h"
#include "runner_fixture.h"

using namespace engine;
using gametest::RunnerTest;

TEST_F(RunnerTest, MilesCountTheRunningFramesWithSinglePrecisionRounding) {
    startRun();
    holdPedal();
    struct Case {
        int runningFrames;
        int miles;
    };
    // Pressed in frame 44, the pedal runs the step from frame 44 on.
    int ran = 0;
    for (Case c : {Case{5, 1}, Case{10, 2}, Case{50, 9}, Case{60, 11}}) {
        frames(c.runningFrames - ran);
        ran = c.runningFrames;
        EXPECT_EQ(Gameplay::Miles, c.miles) << c.runningFrames;
        EXPECT_EQ(game->miles_label->getString(), std::to_string(c.miles));
    }
    EXPECT_FLOAT_EQ(game->chunk_map->getPositionX(), -600);
}

TEST_F(RunnerTest, WorldAndBackgroundStandStillWithoutThePedal) {
    startRun();
    float mapX = game->chunk_map->getPositionX();
    frames(30);
    EXPECT_EQ(game->chunk_map->getPositionX(), mapX);
    EXPECT_EQ(game->bg_tiles[1][0]->getPositionX(), 0);
    EXPECT_EQ(Gameplay::Miles, 0);
    holdPedal();
    frames(10);
    EXPECT_EQ(game->chunk_map->getPositionX(), mapX - 100);
    EXPECT_EQ(game->hero->getActionByTag(Gameplay::kRunTag) != nullptr, true);
    driver().touchUp(0, {1100, 100});
    frames(1);
    // Idle: the run animation stops and the hero stands.
    EXPECT_FALSE(game->hero->isRunningAction(Gameplay::kRunTag));
    EXPECT_EQ(game->hero->getPictureName(), "hero.png");
}

TEST_F(RunnerTest, EnemyWakesOnceAndOnlyWhileThePedalIsHeld) {
    startRun();
    ASSERT_FALSE(game->rabbits.empty());
    Sprite* rabbit = game->rabbits[0];
    // Right at the wake marker.
    rabbit->setPosition(1300 - game->chunk_map->getPositionX(), 128);
    size_t actions = rabbit->getNumberOfRunningActions();
    frames(5);
    EXPECT_EQ(game->rabbit_awake[0], 0);
    holdPedal();
    frames(3);
    EXPECT_EQ(game->rabbit_awake[0], 1);
    EXPECT_EQ(rabbit->getNumberOfRunningActions(), actions + 1);  // one walk, however often it meets
    // Once woken it walks on without the pedal (15 s for 1500 units: 100 per second).
    driver().touchUp(0, {1100, 100});
    frames(1);
    float x = rabbit->getPositionX();
    frames(60);
    EXPECT_NEAR(rabbit->getPositionX(), x - 100, 0.5);
    // A stomped rabbit (null entry) is skipped.
    game->rabbits[0] = nullptr;
    holdPedal();
    frames(2);
}

TEST_F(RunnerTest, WaterSlideCarriesTheHeroDuckedWithAndWithoutThePedal) {
    startRun();
    // The water floor under the hero, between two of its coins and short of its trigger,
    // and the chunk ending where the water starts.
    game->water_segment->setPositionX(150);
    game->chunk_map->setPositionX(150 - Gameplay::kChunkWidth);
    float mapX = game->chunk_map->getPositionX();
    frames(1);
    EXPECT_FLOAT_EQ(game->water_segment->getPositionX(), 110);
    EXPECT_FLOAT_EQ(game->chunk_map->getPositionX(), mapX - 40);
    EXPECT_EQ(game->hero->getPictureName(), "hero_down.png");
    EXPECT_FLOAT_EQ(game->hero->getPositionY(), 128);
    EXPECT_EQ(Gameplay::Miles, 0);  // the distance grows only with the pedal
    holdPedal();
    frames(1);
    EXPECT_FLOAT_EQ(game->water_segment->getPositionX(), 60);
    EXPECT_FALSE(game->is_jumping);
    // The slide never clears is_falling, so the hero cannot jump on the water.
    EXPECT_TRUE(game->is_falling);
    session->tapJump();
    frames(3);
    EXPECT_FALSE(game->hero->isRunningAction(Gameplay::kJumpTag));
}

TEST_F(RunnerTest, ChunkTriggerBuildsOneChunkAndTheWaterIsRemadeWithFreshCoins) {
    startRun();
    Node* firstMap = game->chunk_map;
    // The trigger 640 into the water meets the hero while the water slides under it.
    game->water_segment->setPositionX(-300);
    frames(1);
    ASSERT_TRUE(game->chunk_switch_done);
    EXPECT_NE(game->chunk_map, firstMap);
    auto inScene = [&](const Node* n) {
        for (const auto& c : game->getChildren())
            if (c.get() == n) return true;
        return false;
    };
    EXPECT_FALSE(inScene(firstMap));  // gone with everything on it
    EXPECT_FLOAT_EQ(game->next_chunk_x, -300 - 40 + 2560);
    EXPECT_FLOAT_EQ(game->chunk_map->getPositionX(), game->next_chunk_x);
    Node* secondMap = game->chunk_map;
    frames(5);  // the trigger still meets the hero: no further chunk
    EXPECT_EQ(game->chunk_map, secondMap);
    EXPECT_TRUE(game->chunk_switch_done);

    // The water is moved behind the new chunk once it is at -3000 or less.
    std::vector<Sprite*> oldCoins = game->water_coins;
    Sprite* oldWater = game->water_segment;
    game->water_segment->setPositionX(-2990);
    frames(1);
    EXPECT_EQ(game->water_segment, oldWater);  // -2990 is not far enough
    holdPedal();
    frames(1);  // the pedal moves the world 10: -3000, and the same frame re-makes the water
    EXPECT_NE(game->water_segment, oldWater);
    EXPECT_FALSE(inScene(oldWater));
    EXPECT_FALSE(game->chunk_switch_done);
    EXPECT_FALSE(game->water_recycled);
    EXPECT_FLOAT_EQ(game->water_segment->getPositionX(), game->chunk_map->getPositionX() + 38400);
    ASSERT_EQ(game->water_coins.size(), 10u);
    for (Sprite* c : game->water_coins) {
        EXPECT_EQ(c->getParent(), game->water_segment);
        EXPECT_EQ(std::count(oldCoins.begin(), oldCoins.end(), c), 0);
    }
}

TEST_F(RunnerTest, BannerLoadsOnceInTheFirstFrameAfterItsInitialisation) {
    firebase::admob::testing::Behaviour slow;
    slow.completionFrames = 60;  // still initialising when the step starts
    firebase::admob::testing::setBehaviour(slow);
    startRun();
    frames(5);
    EXPECT_EQ(logCount("Loading a banner."), 0);
    EXPECT_EQ(firebase::admob::testing::count("BannerView", "LoadAd"), 0u);
    frames(30);
    EXPECT_EQ(logCount("Loading a banner."), 1);
    EXPECT_EQ(firebase::admob::testing::count("BannerView", "LoadAd"), 1u);
    EXPECT_EQ(firebase::admob::testing::count("BannerView", "Show"), 1u);
    frames(120);
    EXPECT_EQ(firebase::admob::testing::count("BannerView", "LoadAd"), 1u);
    EXPECT_EQ(logCount("Loading a banner."), 1);
}

TEST_F(RunnerTest, TheBannerLeavesWithItsRunnerByEveryWay) {
    // Each way out of a runner whose banner shows, then what the next scene shows on top.
    enum class Way { BackKey, Replay, ReplayThenBackKey, Death };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {{"back key", Way::BackKey},
                          {"replay", Way::Replay},
                          {"replay, then the new run's back key", Way::ReplayThenBackKey},
                          {"death", Way::Death}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        startRun();
        frames(3);  // the banner loads and shows
        ASSERT_EQ(firebase::admob::testing::count("BannerView", "Show"), 1u);
        auto leave = [&](Way way) {
            if (way == Way::BackKey) driver().keyReleased(6);
            if (way == Way::Replay) session->tapReplay();
            if (way == Way::Death) game->hero->setPositionY(-200);  // out of the world
            driver().runUntil([] { return engine::Director::getInstance()->isFading(); }, 200);
            driver().runUntil([] { return !engine::Director::getInstance()->isFading(); }, 200);
        };
        if (c.way == Way::ReplayThenBackKey) {
            leave(Way::Replay);
            game = session->attach();
            ASSERT_NE(game, nullptr);
            session->startRun();
            frames(3);  // the new runner's own banner shows
            leave(Way::BackKey);
        } else {
            leave(c.way);
        }
        frames(5);
        // Banners live for the process: each of this case's runners must have hidden its own.
        std::map<int, bool> shows;  // by banner: shown by its last Show or Hide
        for (const auto& call : firebase::admob::testing::calls()) {
            if (call.object == "BannerView" && (call.method == "Show" || call.method == "Hide"))
                shows[call.instance] = call.method == "Show";
        }
        EXPECT_EQ(shows.size(), c.way == Way::ReplayThenBackKey ? 2u : 1u);
        for (const auto& [banner, shown] : shows) EXPECT_FALSE(shown) << "banner " << banner << " still shows";
    }
}
