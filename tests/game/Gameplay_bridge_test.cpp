// The stick bridge through its button: the zone takes the jump away, the stick grows while
// the button is held, drops when it is let go, carries the hero or lets it fall, burns on a
// fire stick, and a marker beyond the gap gives the jump back.

#include "engine/actions.h"
#include "resultscreen.h"
#include "runner_fixture.h"

using namespace engine;
using gametest::RunnerTest;

namespace {
class BridgeTest : public RunnerTest {
protected:
    // bridge.tmx: zones 952..1400 and 3552..4000 at 128, gaps of 320 after them, markers
    // 192 beyond each gap; burn.tmx: the first of them with a fire stick in the gap at 1600.
    void startOn(const char* map) {
        useFixtureMap(map);
        startRun();
        frames(1);
    }
    // Puts the hero at x (map units) on the chunk and lets one frame run.
    void heroAt(float mapX) {
        game->chunk_map->setPositionX(game->hero->getPositionX() - mapX);
        frames(1);
    }
    // Holds the bridge button for n frames (the stick grows in each, the first included)
    // and lets go.
    void growStick(int n) {
        session->holdBridge();
        frames(n);
        session->releaseBridge();
        frames(1);
    }
    // Walks on with the pedal until the hero is past x (map units) or the run is over, and
    // lets the pedal go.
    void walkPast(float mapX) {
        holdPedal();
        driver().runUntil(
            [&] { return game->is_game_over || game->hero->getPositionX() - game->chunk_map->getPositionX() > mapX; },
            400);
        session->releasePedal();
        frames(1);
    }
    bool onResultScreen() const { return dynamic_cast<resultscreen*>(runningLayer()) != nullptr; }
};
}  // namespace

TEST_F(BridgeTest, AZoneTakesTheJumpAwayAndShowsTheBridgeButtonWithItsHintOnlyOnce) {
    startOn("bridge.tmx");
    ASSERT_TRUE(game->jump_button->isEnabled());
    heroAt(1000);
    EXPECT_TRUE(game->in_stick_zone);
    EXPECT_FALSE(game->jump_button->isEnabled());
    EXPECT_FLOAT_EQ(game->stick_base_x, 1400);
    EXPECT_FLOAT_EQ(game->stick_base_y, 128);
    Button* first = game->bridge_button;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getNormalPicture(), "bridge.png");
    EXPECT_EQ(first->getPosition(), Gameplay::kBridgeButtonPosition);
    EXPECT_EQ(first->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_FLOAT_EQ(first->getScaleX(), 1.4f);
    EXPECT_EQ(first->getLocalZOrder(), 2);
    ASSERT_NE(game->bridge_popup, nullptr);
    EXPECT_EQ(game->bridge_popup->getPosition(), Vec2(860, 290));
    EXPECT_EQ(game->bridge_popup->getAnchorPoint(), Vec2(0, 0));
    // The button's glow under it alternates every 0.35 s.
    std::vector<Sprite*> glows = findSpritesByPicture(first, "glow1.png");
    ASSERT_EQ(glows.size(), 1u);
    Sprite* glow = glows[0];
    EXPECT_EQ(glow->getLocalZOrder(), -1);
    EXPECT_EQ(glow->getPosition(), Vec2(first->getContentSize().width / 2, first->getContentSize().height / 2));
    frames(20);
    EXPECT_EQ(glow->getPictureName(), "glow1.png");
    frames(1);
    EXPECT_EQ(glow->getPictureName(), "glow2.png");
    frames(21);
    EXPECT_EQ(glow->getPictureName(), "glow1.png");
    // A jump touch in the zone reaches no button: nothing jumps.
    session->tapJump();
    frames(2);
    EXPECT_EQ(logCount("preeeeeeee"), 0);

    // Across on a stick that holds; the marker beyond gives the jump back.
    growStick(60);
    EXPECT_EQ(game->bridge_button, nullptr);
    EXPECT_EQ(game->bridge_popup, nullptr);
    frames(30);
    walkPast(1912 + 100);
    ASSERT_FALSE(game->is_game_over);
    EXPECT_FALSE(game->in_stick_zone);
    EXPECT_TRUE(game->jump_button->isEnabled());
    EXPECT_EQ(game->bridge_stick, nullptr);
    // The second zone shows a new button, and no hint.
    walkPast(3552 + 10);
    EXPECT_TRUE(game->in_stick_zone);
    EXPECT_NE(game->bridge_button, nullptr);
    EXPECT_EQ(game->bridge_popup, nullptr);
    EXPECT_EQ(findSpritesByPicture(game, "popup.png").size(), 0u);
}

TEST_F(BridgeTest, TheStickGrowsInSinglePrecisionUpTo840) {
    startOn("bridge.tmx");
    heroAt(1000);
    session->holdBridge();
    frames(1);
    Sprite* stick = game->bridge_stick;
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->getParent(), game->chunk_map);
    EXPECT_EQ(stick->getPictureName(), "line.png");
    EXPECT_EQ(stick->getPosition(), Vec2(1400, 128 - 13));
    EXPECT_EQ(stick->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(stick->getLocalZOrder(), 2);
    EXPECT_TRUE(game->bridge_held);
    struct Case {
        int framesHeld;
        int32_t length;
    };
    int held = 1;
    for (Case c : {Case{1, 36}, Case{59, 383}, Case{60, 389}, Case{135, 840}, Case{300, 840}}) {
        frames(c.framesHeld - held);
        held = c.framesHeld;
        EXPECT_EQ(game->stick_length, c.length) << c.framesHeld << " frames";
    }
    EXPECT_LE(stick->getScaleY(), 28.0001f);
    // Let go: it keeps its length and turns down to the right over 0.5 s; the button is gone.
    session->releaseBridge();
    frames(1);
    EXPECT_FALSE(game->bridge_held);
    EXPECT_EQ(game->bridge_button, nullptr);
    frames(29);
    EXPECT_LT(stick->getRotation(), 90);
    frames(1);
    EXPECT_FLOAT_EQ(stick->getRotation(), 90);
    EXPECT_EQ(game->stick_length, 840);
}

TEST_F(BridgeTest, AStickOf384OrMoreCarriesTheHeroAcrossAShorterOneDropsItThroughTheFarGround) {
    struct Case {
        int growth;      // frames of growth
        int32_t length;  // the length the hero is judged by
        bool crosses;
    };
    for (Case c : {Case{59, 383, false}, Case{60, 389, true}, Case{59, 384, true}}) {
        SCOPED_TRACE(std::to_string(c.length));
        restart();
        startOn("bridge.tmx");
        heroAt(1200);
        growStick(c.growth);
        game->stick_length = c.length;  // 384 is no length growth gives: the threshold itself
        frames(30);                     // the stick lies across the gap
        walkPast(1600);
        // Over the gap the hero walks on the stick, 10 below the ground's height.
        EXPECT_FALSE(game->is_game_over);
        EXPECT_FLOAT_EQ(game->hero->getPositionY(), 128 - 10);
        EXPECT_EQ(game->stick_too_short, c.length < 384);
        walkPast(1950);
        EXPECT_EQ(game->is_game_over, !c.crosses);
        if (c.crosses) {
            EXPECT_FLOAT_EQ(game->hero->getPositionY(), 128);
            EXPECT_TRUE(game->jump_button->isEnabled());
        } else {
            EXPECT_EQ(logCount("goddddddddddddddddddddddd"), 1);
        }
    }
}

TEST_F(BridgeTest, AStickLetGoBeforeItsFirstGrowthIsTooShortInEveryZone) {
    // Down and up in the same frame: the stick is made and dropped without growing.
    auto tapBridge = [&] {
        session->holdBridge();
        session->releaseBridge();
        frames(1);
        ASSERT_NE(game->bridge_stick, nullptr);
        EXPECT_FLOAT_EQ(game->bridge_stick->getScaleY(), 1);
    };
    // In the first zone of a scene, and in the second after a stick of 389 carried the hero
    // over the first: each zone starts with no stick length, so the hero falls into the gap.
    struct Case {
        const char* zone;
        float zoneX;  // where the zone starts (map units)
        float gapX;   // a point beyond its gap
    };
    for (Case c : {Case{"first", 952, 1600}, Case{"second", 3552, 4200}}) {
        SCOPED_TRACE(c.zone);
        restart();
        startOn("bridge.tmx");
        if (c.zoneX > 1000) {
            heroAt(1200);
            growStick(60);
            frames(30);
            walkPast(c.zoneX + 10);
            ASSERT_FALSE(game->is_game_over);
            ASSERT_EQ(game->stick_length, 0);  // reset as the second zone is reached
        } else {
            heroAt(1200);
        }
        ASSERT_TRUE(game->in_stick_zone);
        tapBridge();
        EXPECT_EQ(game->stick_length, 0);
        frames(30);
        walkPast(c.gapX);
        EXPECT_TRUE(game->is_game_over);
        EXPECT_EQ(logCount("goddddddddddddddddddddddd"), 1);
    }
}

TEST_F(BridgeTest, AChunkEndingInAZoneEndsTheZoneAsItsMarkerWould) {
    // With the button shown and not touched, with the button held and a stick growing, and
    // after the stick was dropped: the next chunk is played with the jump and no bridge.
    enum class Stick { None, Held, Dropped };
    for (Stick stick : {Stick::None, Stick::Held, Stick::Dropped}) {
        SCOPED_TRACE(static_cast<int>(stick));
        restart();
        startOn("bridge.tmx");
        heroAt(1000);
        ASSERT_TRUE(game->in_stick_zone);
        if (stick == Stick::Held) {
            session->holdBridge();
            frames(10);
        } else if (stick == Stick::Dropped) {
            growStick(10);
        }
        // The water's trigger under the hero builds the next chunk.
        game->water_segment->setPositionX(-300);
        frames(1);
        ASSERT_TRUE(game->chunk_switch_done);
        EXPECT_FALSE(game->in_stick_zone);
        EXPECT_FALSE(game->bridge_held);
        EXPECT_EQ(game->bridge_stick, nullptr);
        EXPECT_EQ(game->bridge_button, nullptr);
        EXPECT_EQ(game->bridge_popup, nullptr);
        EXPECT_TRUE(findSpritesByPicture(game, "popup.png").empty());
        EXPECT_TRUE(game->jump_button->isEnabled());
        if (stick == Stick::Held) {
            // The finger still on the spot where the button was grows nothing.
            frames(5);
            EXPECT_EQ(game->bridge_stick, nullptr);
            session->releaseBridge();
            frames(1);
        }
        // On the new chunk's ground the jump works at once, before any marker.
        game->water_segment->setPositionX(Gameplay::kChunkWidth);
        heroAt(400);
        frames(2);
        session->tapJump();
        frames(10);
        EXPECT_EQ(logCount("preeeeeeee"), 1);
        EXPECT_GT(game->hero->getPositionY(), 128 + 100);
        frames(60);
        // The new chunk's zone takes the jump away again and shows its own button.
        heroAt(1000);
        EXPECT_TRUE(game->in_stick_zone);
        EXPECT_FALSE(game->jump_button->isEnabled());
        EXPECT_NE(game->bridge_button, nullptr);
    }
}

TEST_F(BridgeTest, AStickMeetingAFireStickBurnsAndTheBurntHeroDropsToTheResultScreen) {
    startOn("burn.tmx");
    heroAt(1200);
    ASSERT_EQ(game->firesticks.size(), 1u);
    growStick(60);
    // The stick sweeps over the fire stick as it comes down.
    Sprite* stick = game->bridge_stick;
    ASSERT_TRUE(driver().runUntil([&] { return game->is_game_over; }, 30));
    EXPECT_LT(stick->getRotation(), 90);
    EXPECT_EQ(logCount("fireeeeeeeeeeestickk"), 1);
    EXPECT_FALSE(game->isScheduledUpdate());
    EXPECT_EQ(audio->count("stopMusic"), 1);
    const Vec2 heroAt = game->hero->getPosition();
    frames(29);
    EXPECT_EQ(stick->getPictureName(), "line.png");
    frames(1);  // 0.5 s after the burn
    EXPECT_EQ(stick->getPictureName(), "rope.png");
    EXPECT_FLOAT_EQ(stick->getScaleY(), 1);
    frames(15);
    EXPECT_NEAR(stick->getScaleY(), 0.5f, 1e-3);
    frames(15);  // burnt away: the hero, black and tilted, drops to -100 in 0.3 s
    EXPECT_NEAR(stick->getScaleY(), 0, 1e-4);
    EXPECT_EQ(game->hero->getColor(), Color3B::BLACK);
    EXPECT_FLOAT_EQ(game->hero->getRotation(), 60);
    frames(18);
    EXPECT_EQ(game->hero->getPosition(), Vec2(heroAt.x + 40, -100));
    EXPECT_TRUE(engine::Director::getInstance()->isFading());
    frames(20);
    EXPECT_TRUE(onResultScreen());
}

TEST_F(BridgeTest, AClearedFireStickCannotBurnTheStickButAnUprightStickBurnsToo) {
    startOn("burn.tmx");
    // Walking up to within 160 of the fire stick clears it.
    Sprite* firestick = game->firesticks[0];
    bringToHero(firestick, 100);
    frames(1);
    EXPECT_EQ(game->firesticks[0], nullptr);
    EXPECT_FALSE(hasChild(game->chunk_map, firestick));
    heroAt(1200);
    growStick(60);
    frames(40);
    EXPECT_FALSE(game->is_game_over);
    EXPECT_EQ(logCount("fireeeeeeeeeeestickk"), 0);

    // A fire stick at the stick's foot burns it while it still stands.
    restart();
    startOn("burn.tmx");
    game->firesticks[0]->setPositionX(1404);
    heroAt(1000);  // far enough not to clear it
    session->holdBridge();
    frames(1);
    EXPECT_TRUE(game->is_game_over);
    EXPECT_FLOAT_EQ(game->bridge_stick->getRotation(), 0);
}
