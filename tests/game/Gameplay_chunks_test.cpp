// Level chunks: which map by distance, what each object group becomes, and the switch.

#include "engine/actions.h"
#include "runner_fixture.h"

using namespace engine;
using gametest::RunnerTest;

// Builds level chunks again and again in one scene and compares the game's lists with the map they
// came from. draw_images picks the chunk from Gameplay::Miles and the random numbers, so tests
// that want a certain chunk set both first. A rebuild here takes the old map out of the scene and
// then calls draw_images, in that order. Further tests cover the heart's animation, the state a
// switch resets or keeps, and the stock of spare sprites that a switch draws on and later frames
// refill.
TEST_F(RunnerTest, ChunkNumberFollowsTheDistance) {
    start();
    struct Case {
        int miles;
        int low, high;
    };
    // The distances sit on both sides of each limit: 599 still draws from 1 to 3, 600 to 1599
    // gives only 4, and 1600 opens the range 2 to 4.
    for (Case c : {Case{0, 1, 3}, Case{599, 1, 3}, Case{600, 4, 4}, Case{1599, 4, 4}, Case{1600, 2, 4}}) {
        std::set<int> seen;
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            setRandomSeed(seed);
            Gameplay::Miles = c.miles;
            game->chunk_map->removeFromParentAndCleanup(true);
            game->draw_images();
            seen.insert(game->chunk_index);
        }
        // The set is sorted, so its first and last entries are the lowest and highest chunk drawn.
        // Both must match exactly: a number outside the range fails, and so does an end that none
        // of the 40 seeds reaches.
        EXPECT_EQ(*seen.begin(), c.low) << c.miles;
        EXPECT_EQ(*seen.rbegin(), c.high) << c.miles;
    }
}

TEST_F(RunnerTest, EveryChunkTurnsItsGroupsIntoEntitiesAndRectangles) {
    start();
    // When the chunk already standing is the wanted one, the inner loop does not run and that
    // chunk is checked as it is.
    for (int chunk = 1; chunk <= 4; ++chunk) {
        // Draw until the chunk comes up (seeded, so this is quick).
        for (uint64_t seed = 1; game->chunk_index != chunk && seed < 500; ++seed) {
            setRandomSeed(seed);
            // 700 lies where only chunk 4 is drawn, and 0 where 1 to 3 are.
            Gameplay::Miles = chunk == 4 ? 700 : 0;
            game->chunk_map->removeFromParentAndCleanup(true);
            game->draw_images();
        }
        // Stops the test if the seeds ran out before the chunk came up; the checks below would
        // otherwise judge the wrong map.
        ASSERT_EQ(game->chunk_index, chunk);
        TMXTiledMap* map = game->chunk_map;
        auto groupSize = [&](const char* name) { return map->getObjectGroup(name)->getObjects().size(); };
        EXPECT_EQ(game->rabbits.size(), groupSize("rabbits"));
        // The awake flags run parallel to the rabbits, one per index, and all start at 0.
        EXPECT_EQ(game->rabbit_awake, std::vector<int32_t>(game->rabbits.size(), 0));
        EXPECT_EQ(game->birds.size(), groupSize("birds"));
        EXPECT_EQ(game->bird_awake, std::vector<int32_t>(game->birds.size(), 0));
        EXPECT_EQ(game->fires.size(), groupSize("fire"));
        EXPECT_EQ(game->spikes.size(), groupSize("spikes"));
        EXPECT_EQ(game->coins.size(), groupSize("coins"));
        EXPECT_EQ(game->firesticks.size(), groupSize("firestick"));
        EXPECT_EQ(game->jump_restore_markers.size(), groupSize("jumptrue"));
        EXPECT_EQ(game->ground_x.size(), groupSize("collisionlayer"));
        EXPECT_EQ(game->ground_width.size(), game->ground_x.size());
        EXPECT_EQ(game->upper_x.size(), groupSize("upper"));
        EXPECT_EQ(game->stick_zone_x.size(), groupSize("sticklayer"));
        // Coins carry their object's number; entities sit where their objects say.
        for (size_t i = 0; i < game->coins.size(); ++i) {
            // Tags and object names count from 1 while the list counts from 0: coins[0] has tag 1
            // and comes from object "1".
            EXPECT_EQ(game->coins[i]->getTag(), static_cast<int>(i + 1));
            Value object = map->getObjectGroup("coins")->getObject(std::to_string(i + 1));
            EXPECT_EQ(game->coins[i]->getPositionX(), object["x"].asInt());
            EXPECT_EQ(game->coins[i]->getParent(), map);
        }
        ASSERT_FALSE(game->rabbits.empty());
        EXPECT_EQ(game->rabbits[0]->getAnchorPoint(), Vec2(0.5f, 0));
        EXPECT_EQ(game->rabbits[0]->getLocalZOrder(), 0);
        // A chunk may have no fires or birds, so the first one is looked at only if it exists,
        // while every chunk must have a rabbit.
        if (!game->fires.empty()) {
            EXPECT_EQ(game->fires[0]->getLocalZOrder(), -1);
        }
        if (!game->birds.empty()) {
            EXPECT_EQ(game->birds[0]->getLocalZOrder(), 3);
        }
        for (Sprite* marker : game->jump_restore_markers) EXPECT_EQ(marker->getOpacity(), 0);
        const Vec2 heart = chunk == 1 ? Vec2(10240, 448) : chunk == 2 ? Vec2(11520, 448) : Vec2(10624, 448);
        EXPECT_EQ(game->heart_pickup->getPosition(), heart);
        EXPECT_EQ(game->heart_pickup->getParent(), map);
        // The ground starts where the hero stands and reaches the water.
        EXPECT_EQ(game->ground_x.front(), 0);
        EXPECT_EQ(game->ground_y.front(), 128);
    }
    // The frame lists hold one set each however many chunks were built.
    EXPECT_EQ(game->rabbit_frames.size(), 6u);
    EXPECT_EQ(game->bird_frames.size(), 5u);
}

TEST_F(RunnerTest, HeartFlickersThroughItsFourPictures) {
    start();
    Sprite* heart = game->heart_pickup;
    EXPECT_EQ(heart->getPictureName(), "heart1.png");
    // The first frame already brings heart2. Each later check comes 12 frames, or 0.2 s, after the
    // last: heart3 at frame 13, heart4 at 25, heart1 at 37 and heart2 at 49.
    frames(1);
    EXPECT_EQ(heart->getPictureName(), "heart2.png");
    frames(12);
    EXPECT_EQ(heart->getPictureName(), "heart3.png");
    frames(12);
    EXPECT_EQ(heart->getPictureName(), "heart4.png");
    frames(12);
    EXPECT_EQ(heart->getPictureName(), "heart1.png");
    frames(12);
    EXPECT_EQ(heart->getPictureName(), "heart2.png");
}

TEST_F(RunnerTest, ChunkSwitchLeavesNothingOfTheOldChunk) {
    start();
    // Copies, because draw_images fills the game's own list anew. The old pointers are only
    // compared afterwards, never followed, since their sprites may have gone with the map.
    std::vector<Sprite*> oldRabbits = game->rabbits;
    std::vector<Sprite*> waterCoins = game->water_coins;
    // Set by hand so that the checks below prove a reset and do not just find flags that were
    // never raised.
    game->in_stick_zone = true;
    game->stick_too_short = true;
    game->chunk_map->removeFromParentAndCleanup(true);
    game->draw_images();
    for (Sprite* r : game->rabbits) EXPECT_EQ(std::count(oldRabbits.begin(), oldRabbits.end(), r), 0);
    // The water's coins do not belong to the chunk: the same sprites must still be there, in the
    // same order.
    EXPECT_EQ(game->water_coins, waterCoins);
    EXPECT_FALSE(game->in_stick_zone);
    EXPECT_FALSE(game->stick_too_short);
    EXPECT_EQ(game->bridge_stick, nullptr);
}

// A chunk's objects come from the sprites made ahead at the set-up, enough for the largest
// chunk, and the runner's step makes them again, a few a frame, once a switch has taken them.
TEST_F(RunnerTest, ChunkSwitchTakesSpritesMadeAheadAndTheStepMakesThemAgain) {
    startRun();
    using Kind = ChunkSpares::Kind;
    std::array<size_t, ChunkSpares::kKinds> full{};
    for (int k = 0; k < ChunkSpares::kKinds; ++k) full[k] = game->chunk_spares.spares(static_cast<Kind>(k));
    // With an empty stock the comparisons below could hold without any sprite having been taken.
    for (int k = 0; k < ChunkSpares::kKinds; ++k) EXPECT_GT(full[k], 0u) << "kind " << k;
    game->chunk_map->removeFromParentAndCleanup(true);
    game->draw_images();
    // Two lists share one kind of spare: jump markers are taken from the spikes, and fire sticks
    // from the fires.
    const size_t spikes = game->spikes.size() + game->jump_restore_markers.size();
    const size_t fires = game->fires.size() + game->firesticks.size();
    // These differences are unsigned: a chunk needing more than the stock would wrap to a huge
    // number and fail the check.
    EXPECT_EQ(game->chunk_spares.spares(ChunkSpares::Coin), full[ChunkSpares::Coin] - game->coins.size());
    EXPECT_EQ(game->chunk_spares.spares(ChunkSpares::Spike), full[ChunkSpares::Spike] - spikes);
    EXPECT_EQ(game->chunk_spares.spares(ChunkSpares::Rabbit), full[ChunkSpares::Rabbit] - game->rabbits.size());
    EXPECT_EQ(game->chunk_spares.spares(ChunkSpares::Fire), full[ChunkSpares::Fire] - fires);
    EXPECT_EQ(game->chunk_spares.spares(ChunkSpares::Bird), full[ChunkSpares::Bird] - game->birds.size());
    for (Sprite* coin : game->coins) EXPECT_EQ(coin->getParent(), game->chunk_map);
    size_t taken = 0;
    for (int k = 0; k < ChunkSpares::kKinds; ++k) taken += full[k] - game->chunk_spares.spares(static_cast<Kind>(k));
    auto missing = [&] {
        size_t n = 0;
        for (int k = 0; k < ChunkSpares::kKinds; ++k) n += full[k] - game->chunk_spares.spares(static_cast<Kind>(k));
        return n;
    };
    int framesToRefill = 0;
    while (missing() > 0 && framesToRefill < 100) framesToRefill += frames(1);
    // The division rounds up, as a last partial batch still takes a frame: 16 sprites need (16 +
    // 7) / 8 = 2 frames, 17 need 3.
    EXPECT_EQ(framesToRefill, static_cast<int>((taken + 7) / 8)) << "eight a frame, from the frame after the switch";
    // missing adds up all kinds, so a surplus in one could hide a gap in another; each kind is
    // therefore checked by itself.
    for (int k = 0; k < ChunkSpares::kKinds; ++k)
        EXPECT_EQ(game->chunk_spares.spares(static_cast<Kind>(k)), full[k]) << "kind " << k;
}
