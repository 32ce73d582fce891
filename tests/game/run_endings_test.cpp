// Every way a run ends, played by the player bot making one kind of mistake: a fire, a bird, a gap,
// a stick too short and a stick that burns, each reaching the result screen. The touches of
// each run are kept as an input script in endings/, which the program's own tests play
// headless (--start runner --seed N --input ...), so the scripts must stay the runs they say.
//
// Re-recording on purpose (after a change of the rules or the chunks):
//     KAVAROO_WRITE_ENDINGS=1 build/tests/game/kavaroo_game_tests --gtest_filter='*RunEndings*'

#include <fstream>
#include <sstream>

#include "bot/player_bot.h"
#include "engine/input_script.h"
#include "resultscreen.h"
#include "runner_fixture.h"

using namespace engine;
using bot::Mistake;

namespace {

struct Ending {
    const char* name;
    Mistake mistake;
    uint64_t seed;
    const char* line;  // the log line of the death
};

const Ending kEndings[] = {
    {"fire", Mistake::FireNotJumped, 7, "fireeeeeeeeeeee"},
    {"bird", Mistake::BirdNotDodged, 7, "birddddddddd"},
    {"gap", Mistake::GapNotJumped, 7, "goddddddddddddddddddddddd"},
    {"short-stick", Mistake::ShortStick, 7, "goddddddddddddddddddddddd"},
    {"burnt-stick", Mistake::BurntStick, 7, "fireeeeeeeeeeestickk"},
};

class RunEndings : public gametest::RunnerTest, public ::testing::WithParamInterface<Ending> {
protected:
    uint64_t seed() const override { return GetParam().seed; }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_P(RunEndings, TheBotsMistakeEndsTheRunOnTheResultScreen) {
    const Ending& e = GetParam();
    startRun();
    bot::BotOptions options;
    options.mistake = e.mistake;
    bot::PlayerBot player(options);
    bool stickTooShort = false;  // read while the runner is there: it goes with its scene
    for (int i = 0; i < 20000 && !dynamic_cast<resultscreen*>(runningLayer()); ++i) {
        if (runningLayer() == game) stickTooShort = stickTooShort || game->stick_too_short;
        ASSERT_TRUE(session->frameWith(player)) << "the director ended at frame " << session->frame();
    }
    ASSERT_TRUE(dynamic_cast<resultscreen*>(runningLayer())) << "no end after frame " << session->frame();
    EXPECT_GE(logCount(e.line), 1) << e.name;
    EXPECT_EQ(logCount("fireeeeeeeeeeestickk") > 0, e.mistake == Mistake::BurntStick);
    EXPECT_EQ(stickTooShort, e.mistake == Mistake::ShortStick);

    std::string script = "# The run ends by " + std::string(e.name) + ": --start runner --seed " +
                         std::to_string(e.seed) + ", the line \"" + e.line + "\", the result screen by frame " +
                         std::to_string(session->frame()) + ".\n# Recorded from the player bot (run_endings_test).\n";
    for (const ScriptedInput& in : session->sent()) script += formatInputLine(in) + "\n";
    const std::string file = std::string(KAVAROO_SOURCE_DIR) + "/tests/game/endings/" + e.name + ".txt";
    if (std::getenv("KAVAROO_WRITE_ENDINGS")) std::ofstream(file) << script;
    EXPECT_EQ(readFile(file), script) << file << " is not this run any more; the run now is\n" << script;
}

INSTANTIATE_TEST_SUITE_P(EveryWay, RunEndings, ::testing::ValuesIn(kEndings), [](const auto& info) {
    std::string name = info.param.name;
    std::erase(name, '-');
    return name;
});
