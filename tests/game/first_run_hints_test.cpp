// A new player's hints: "HOLD TO RUN" on the pedal until it is first held, and on the first
// hazard of a run the button that passes it until that move is made; learned for good (stored),
// and never shown in a demo.

#include "FirstRunHints.h"
#include "engine/headless.h"
#include "runner_fixture.h"

using namespace engine;
using gametest::RunnerTest;

namespace {

class HintsTest : public RunnerTest {
protected:
    static int stored(const char* key) {
        UserDefault::getInstance()->reload();
        return UserDefault::getInstance()->getIntegerForKey(key, -1);
    }
    // The label showing `text` in the run, or null.
    Label* label(const std::string& text) const {
        Label* found = nullptr;
        game->forEachInDrawOrder([&](Node* n) {
            if (auto* l = dynamic_cast<Label*>(n); l && l->getString() == text) found = l;
        });
        return found;
    }
    void TearDown() override {
        Gameplay::demo = false;
        RunnerTest::TearDown();
    }
};

}  // namespace

TEST_F(HintsTest, ThePedalHintPulsesFromTheRunsStartUntilThePedalIsHeldAndNeverComesBack) {
    start();
    frames(1);
    EXPECT_EQ(label("HOLD TO RUN"), nullptr) << "not on the tap-to-start screen";
    startRun();
    frames(1);
    Label* hint = label("HOLD TO RUN");
    ASSERT_NE(hint, nullptr);
    const Vec2 at = hint->getParent()->toWorld(hint->getPosition());
    EXPECT_TRUE(Gameplay::kPedalArea.containsPoint({at.x, Gameplay::kPedalArea.getMidY()})) << "over the pedal";
    const float before = hint->getParent()->getScaleX();
    frames(13);
    EXPECT_NE(hint->getParent()->getScaleX(), before) << "it pulses";

    holdPedal();
    frames(2);
    EXPECT_EQ(label("HOLD TO RUN"), nullptr);
    EXPECT_EQ(stored(FirstRunHints::kRunKey), 1);

    start();  // the next run, in the same data folder
    startRun();
    frames(30);
    EXPECT_EQ(label("HOLD TO RUN"), nullptr) << "learned for good";
}

TEST_F(HintsTest, ADemoShowsNoHintAndLearnsNothing) {
    Gameplay::demo = true;
    useFixtureMap("hazards.tmx");
    startRun();
    frames(1);
    EXPECT_EQ(label("HOLD TO RUN"), nullptr);
    bringToHero(game->rabbits[2], 300);
    frames(1);
    EXPECT_FALSE(game->hints.showing_hazard_hint());
    holdPedal();
    session->pressJump();
    frames(2);
    EXPECT_EQ(stored(FirstRunHints::kRunKey), -1);
    EXPECT_EQ(stored(FirstRunHints::kJumpKey), -1);
}

// The first hazard in view, each kind: its button's hint shows until the move is made (then
// learned) or the hazard is behind the hero; only the run's first hazard has one.
TEST_F(HintsTest, TheFirstHazardOfARunShowsTheButtonThatPassesItUntilThatMoveIsMade) {
    struct Case {
        const char* name;
        std::vector<Sprite*> Gameplay::*list;
        size_t index;
        const char* word;
        Vec2 button;
        const char* key;
    };
    const Case cases[] = {
        {"rabbit", &Gameplay::rabbits, 2, "JUMP", Gameplay::kJumpButtonPosition, FirstRunHints::kJumpKey},
        {"fire", &Gameplay::fires, 0, "JUMP", Gameplay::kJumpButtonPosition, FirstRunHints::kJumpKey},
        {"spikes", &Gameplay::spikes, 0, "JUMP", Gameplay::kJumpButtonPosition, FirstRunHints::kJumpKey},
        {"bird", &Gameplay::birds, 0, "DUCK", Gameplay::kDownButtonPosition, FirstRunHints::kDuckKey},
    };
    for (const Case& c : cases) {
        for (bool made : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (made ? ", move made" : ", hazard passed"));
            restart();
            useFixtureMap("hazards.tmx");
            startRun();
            frames(1);
            ASSERT_FALSE(game->hints.showing_hazard_hint());
            Sprite* hazard = (game->*c.list)[c.index];
            bringToHero(hazard, 300);
            frames(1);
            ASSERT_TRUE(game->hints.showing_hazard_hint());
            EXPECT_EQ(game->hints.hazard_word(), c.word);
            Label* word = label(c.word);
            ASSERT_NE(word, nullptr);
            EXPECT_EQ(word->getParent()->getParent()->getPosition(), c.button);
            if (made) {
                if (std::string(c.word) == "JUMP")
                    session->pressJump();
                else
                    session->holdDuck();
                frames(1);
                EXPECT_FALSE(game->hints.showing_hazard_hint());
                EXPECT_EQ(stored(c.key), 1);
            } else {
                bringToHero(hazard, -60);
                frames(1);
                EXPECT_FALSE(game->hints.showing_hazard_hint());
                EXPECT_EQ(stored(c.key), -1);
                // The next hazard has none in this run.
                bringToHero(game->rabbits[2] == hazard ? game->fires[0] : game->rabbits[2], 300);
                frames(1);
                EXPECT_FALSE(game->hints.showing_hazard_hint());
            }
        }
    }
}

TEST_F(HintsTest, ALearnedMoveShowsNoHintOnItsHazardsAndGameOverTakesEveryHintAway) {
    UserDefault::getInstance()->setIntegerForKey(FirstRunHints::kJumpKey, 1);
    useFixtureMap("hazards.tmx");
    startRun();
    frames(1);
    bringToHero(game->rabbits[2], 300);
    frames(1);
    EXPECT_FALSE(game->hints.showing_hazard_hint()) << "jumping is learned";
    ASSERT_TRUE(game->hints.showing_pedal_hint());

    restart();  // nothing learned
    useFixtureMap("hazards.tmx");
    startRun();
    frames(1);
    bringToHero(game->birds[0], 300);
    frames(1);
    ASSERT_TRUE(game->hints.showing_hazard_hint());
    bringToHero(game->birds[0], 10);  // met, not ducked
    frames(3);
    ASSERT_TRUE(game->is_game_over);
    EXPECT_FALSE(game->hints.showing_hazard_hint());
    EXPECT_FALSE(game->hints.showing_pedal_hint());
    EXPECT_EQ(label("DUCK"), nullptr);
}
