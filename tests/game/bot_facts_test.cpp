// What the player bot knows of the game (bot/game_facts.h), held against the game: a stick held
// for n frames is as long as the bot reckons from the game's growth, and every picture and
// sheet frame the bot tells things apart by is one the game shows where the bot looks for it.

#include <set>

#include "bot/game_facts.h"
#include "menu_fixture.h"
#include "resultscreen.h"

using namespace engine;
namespace facts = bot::facts;

namespace {

// Every picture under `node`: the sprites' and the buttons' own.
void collectPictures(const Node* node, std::set<std::string>& out) {
    if (const auto* button = dynamic_cast<const Button*>(node)) out.insert(button->getNormalPicture());
    if (const auto* sprite = dynamic_cast<const Sprite*>(node)) out.insert(sprite->getPictureName());
    for (const auto& child : node->getChildren()) collectPictures(child.get(), out);
}

// The N of a sheet frame named "N.png", or -1.
int sheetFrame(const std::string& name) {
    const size_t dot = name.find(".png");
    if (dot == 0 || dot == std::string::npos || dot + 4 != name.size()) return -1;
    for (size_t i = 0; i < dot; ++i)
        if (name[i] < '0' || name[i] > '9') return -1;
    return std::stoi(name.substr(0, dot));
}

TEST(BotFacts, TheHoldTheBotPlansIsTheShortestThatGrowsTheLengthItWants) {
    for (float length : {31.0f, 384.0f, 600.0f, 840.0f}) {
        const int frames = facts::holdFramesFor(length);
        EXPECT_GE(facts::stickLength(frames), length);
        EXPECT_LT(facts::stickLength(frames - 1), length);
    }
}

class BotFactsTest : public gametest::MenuTest {
protected:
    std::set<std::string> picturesOnScreen() const {
        std::set<std::string> pictures;
        collectPictures(Director::getInstance()->getRunningScene(), pictures);
        return pictures;
    }
    // On bridge.tmx, in its first stick zone, holds the bridge button for `frames` frames.
    void holdInAZone(int frames) {
        game->chunk_map->setPositionX(game->hero->getPositionX() - 1200);
        this->frames(1);
        session->holdBridge();
        this->frames(frames);
        session->releaseBridge();
        this->frames(1);
    }
};

// The game counts the stick's length in each frame it grows; the bot's reckoning of it decides
// how long it holds the button over a gap, up to the longest stick and past it.
TEST_F(BotFactsTest, AStickHeldForSomeFramesIsAsLongAsTheBotReckons) {
    for (int frames : {1, 2, 17, 60, 134, 135, 136, 150}) {
        SCOPED_TRACE(frames);
        restart();
        useFixtureMap("bridge.tmx");
        startRun();
        holdInAZone(frames);
        ASSERT_NE(game->bridge_stick, nullptr);
        EXPECT_EQ(game->stick_length, facts::stickLength(frames));
    }
}

TEST_F(BotFactsTest, EveryPictureTheBotLooksForIsOneTheGameShows) {
    start();
    std::set<std::string> shown = picturesOnScreen();
    for (const char* picture : {facts::kStartOverlay, facts::kJumpButton, facts::kDuckButton, facts::kReplayButton,
                                facts::kPedal, facts::kWater})
        EXPECT_EQ(shown.count(picture), 1u) << picture;
    startRun();
    // The animated things go through their sheet's frames as the run goes on.
    const std::pair<const std::vector<Sprite*>*, runner::FrameRange> animated[] = {
        {&game->rabbits, runner::kRabbitFrames},
        {&game->fires, runner::kFireFrames},
        {&game->birds, runner::kBirdFrames}};
    ASSERT_FALSE(game->rabbits.empty());
    ASSERT_FALSE(game->fires.empty());
    for (int frame = 0; frame < 40; ++frame) {
        for (const auto& [sprites, range] : animated)
            for (const Sprite* s : *sprites) {
                if (s) {
                    EXPECT_TRUE(range.holds(sheetFrame(s->getPictureName()))) << s->getPictureName();
                }
            }
        for (const Sprite* s : game->spikes) {
            if (s) {
                EXPECT_EQ(s->getPictureName(), facts::kSpikes);
            }
        }
        frames(1);
    }
    const std::string hero = game->hero->getPictureName();
    EXPECT_TRUE(hero == facts::kHero || runner::kWalkFrames.holds(sheetFrame(hero))) << hero;

    // The pedal held into the first rabbit: the farewell, then the result screen.
    holdPedal();
    ASSERT_TRUE(driver().runUntil([&] { return game->is_game_over; }, 900));
    EXPECT_TRUE(
        driver().runUntil([&] { return game->hero->getPictureName().rfind(facts::kHeroDeathFolder, 0) == 0; }, 120));
    ASSERT_TRUE(driver().runUntil([&] { return running<resultscreen>() != nullptr; }, 600));
    EXPECT_EQ(picturesOnScreen().count(facts::kPlayAgainButton), 1u);
    showHome();
    EXPECT_EQ(picturesOnScreen().count(facts::kPlayButton), 1u);
}

TEST_F(BotFactsTest, TheBridgesPicturesAreTheOnesTheBotLooksFor) {
    useFixtureMap("burn.tmx");
    startRun();
    game->chunk_map->setPositionX(game->hero->getPositionX() - 1200);
    frames(1);
    ASSERT_NE(game->bridge_button, nullptr);
    EXPECT_EQ(game->bridge_button->getNormalPicture(), facts::kBridgeButton);
    session->holdBridge();
    frames(60);
    session->releaseBridge();
    ASSERT_NE(game->bridge_stick, nullptr);
    EXPECT_EQ(game->bridge_stick->getPictureName(), facts::kStick);
    // It comes down on the fire stick in the gap and burns.
    ASSERT_TRUE(driver().runUntil([&] { return game->bridge_stick->getPictureName() == facts::kBurntStick; }, 90));
}

}  // namespace
