// The player bot: it plays the real runner through touches, its touches recorded replay to
// the same run, and the player's first touch takes the run over.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "Gameplay.h"
#include "bot/fairness.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/user_default.h"
#include "input_feed.h"
#include "program_runner.h"
#include "resultscreen.h"
#include "services/overlays.h"

using namespace desktoptest;

namespace {
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

Gameplay* runningGame() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<Gameplay*>(scene->getChildren().at(0).get()) : nullptr;
}
}  // namespace

TEST(Autoplay, RecordedTouchesReplayToTheSameSummary) {
    TempDir played, replayed;
    const std::string rec = played / "bot.txt";
    RunResult bot = run(played, "--headless --start runner --autoplay --frames 2400 --seed 3 --summary --record '" +
                                    (played / "bot.run") + "'");
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    const std::string script = recordedEvents(played / "bot.run");
    writeFile(rec, script);
    EXPECT_GE(count(script, " down 203 "), 5) << "the bot jumps at the chunk's hazards and gaps\n" << script;
    // The pedal is held, let go only to stand while a stick grows at each bridge.
    EXPECT_EQ(count(script, " down 202 "), 1 + count(script, " down 205 ")) << script;

    RunResult replay =
        run(replayed, "--headless --start runner --frames 2400 --seed 3 --summary --input '" + rec + "'");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    // The same run, but the bot's is a demo that counts no berries and no rabbits; the replay
    // is a player's.
    auto withoutTotals = [](const std::string& line) {
        return std::regex_replace(line, std::regex(R"re("(gifts|rabbits)":\d+,)re"), "");
    };
    EXPECT_EQ(withoutTotals(summaryOf(replay)), withoutTotals(summaryOf(bot)));
    for (const char* total : {"gifts", "rabbits"}) {
        EXPECT_EQ(summaryNumber(bot, total), 0) << summaryOf(bot);
        EXPECT_GT(summaryNumber(replay, total), 0) << summaryOf(replay);
    }
    const int miles = summaryNumber(bot, "miles");
    ASSERT_GE(miles, 0) << summaryOf(bot);
    EXPECT_GT(miles, 300) << "the bot holds the pedal from the end of the intro";
}

// In the frame of the player's first event the bot lets go of everything it holds, before
// that event arrives, and from then on touches nothing.
TEST(Autoplay, ThePlayersFirstTouchTakesTheRunOver) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data");
    bot::startRunner(KAVAROO_ASSETS_DIR, dir / "data", 3);
    const std::string rec = dir / "rec.txt";
    {
        shell::InputFeed feed;
        feed.recordTo(rec);
        feed.autoplay();
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(feed.runFrame());
        Gameplay* game = runningGame();
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(game->is_running) << "the bot holds the pedal";

        engine::InputEvent tap;
        tap.kind = engine::InputEvent::Kind::Down;
        tap.id = 0;
        tap.position = {640, 400};
        feed.live(tap);
        ASSERT_TRUE(feed.runFrame());
        tap.kind = engine::InputEvent::Kind::Up;
        feed.live(tap);
        for (int i = 0; i < 300; ++i) ASSERT_TRUE(feed.runFrame());
        EXPECT_FALSE(game->is_running) << "the bot's pedal was let go and the player's tap is not on the pedal";
        EXPECT_FALSE(feed.bot()->active());
    }
    engine::Director::getInstance()->reset();

    const std::string script = readFile(rec);
    const size_t player = script.find("\n201 down 0 640 400\n");
    ASSERT_NE(player, std::string::npos) << script;
    const size_t letGo = script.find("\n201 up 202 ");
    EXPECT_LT(letGo, player) << "the bot lets go of the pedal first, in the same frame\n" << script;
    EXPECT_FALSE(std::regex_search(script.substr(player), std::regex(R"( (down|up|move) 20[1-6] )")))
        << "no touch of the bot after the player's\n"
        << script;
}

// The bot's run is a demo, which says so and counts nothing; the player who takes it over
// counts from then on: a best of what they ran themselves.
TEST(Autoplay, ADemoCountsNothingAndATakenOverRunCountsFromTheTakeover) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data");
    bot::startRunner(KAVAROO_ASSETS_DIR, dir / "data", 3);
    {
        shell::InputFeed feed;
        feed.autoplay();
        ASSERT_TRUE(feed.runFrame());
        EXPECT_EQ(services::currentNotice(), Gameplay::kDemoNotice);
        for (int i = 0; i < 600; ++i) ASSERT_TRUE(feed.runFrame());
        ASSERT_NE(runningGame(), nullptr);
        EXPECT_TRUE(Gameplay::demo);
        const int32_t demoMiles = Gameplay::Miles;
        ASSERT_GT(demoMiles, 50) << "the bot ran";
        EXPECT_EQ(Gameplay::gifts, 0) << "the bot's berries are not counted";
        EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("cheerys", -1), -1);

        // The player takes over by holding the pedal, and runs into the next hazard.
        engine::InputEvent pedal;
        pedal.kind = engine::InputEvent::Kind::Down;
        pedal.id = 0;
        pedal.position = {1100, 100};
        feed.live(pedal);
        ASSERT_TRUE(feed.runFrame());
        EXPECT_FALSE(Gameplay::demo);
        EXPECT_EQ(Gameplay::takeover_miles, demoMiles);
        for (int i = 0; i < 3000 && runningGame(); ++i) ASSERT_TRUE(feed.runFrame());
        auto* result =
            dynamic_cast<resultscreen*>(engine::Director::getInstance()->getRunningScene()->getChildren().at(0).get());
        ASSERT_NE(result, nullptr) << "the run ended";
        const int32_t ran = Gameplay::Miles - demoMiles;
        ASSERT_GT(ran, 0);
        EXPECT_EQ(Gameplay::stored_best(), ran);
        EXPECT_EQ(result->best_label->getString(), "NEW BEST");
    }
    engine::Director::getInstance()->reset();
}

// A short soak: the bot plays with its mistakes (runs end at a hazard or a gap) and replays,
// through the result screen's play again; under the sanitizers it shows what an hour of play
// would leak or break.
TEST(Soak, PlaysThroughDeathsAndReplays) {
    TempDir dir;
    RunResult r = run(dir, "--soak --start runner --frames 20000 --seed 3 --summary");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.out, m,
        std::regex(R"re(\{"soak_frames":20000,"rss_kb_10":(\d+),"rss_kb_50":(\d+),"rss_kb_100":(\d+),)re"
                   R"re("step_us_p50":[\d.]+,"step_us_p99":[\d.]+,"step_us_max":[\d.]+,)re"
                   R"re("runs":(\d+),"deaths":(\d+)\})re")))
        << r.out;
    EXPECT_GT(std::stol(m[1]), 0);
    EXPECT_GE(std::stoi(m[4]), 3) << "runs ended and began again";
    EXPECT_GE(std::stoi(m[5]), 1) << "at least one of them by a death";
    // A demo: its berries, rabbits and distances are not the player's to keep.
    const std::string stored = readFile(dir / "data/settings.txt");
    for (const char* key : {"cheerys=", "Rabbitkilled=", "bestmiles="})
        EXPECT_EQ(stored.find(key), std::string::npos) << key << " stored:\n" << stored;
}

// From the splash through the home menu into a run: the bot taps only what it means to, so
// the player signed in on the home menu stays signed in (the menu's sign-in item, hidden
// under its picture in the top right corner, signs out when tapped).
TEST(Autoplay, FromTheHomeMenuTheBotLeavesThePlayerSignedIn) {
    TempDir dir;
    RunResult bot = run(dir, "--headless --autoplay --frames 1500 --seed 5 --summary");
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    const std::string line = summaryOf(bot);
    EXPECT_NE(line.find("\"scene\":\"Gameplay\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"signed_in\":true"), std::string::npos) << line;
}
