// Verifying: a recorded run holds; a run changed in one event, one mile or its rules does
// not, each with its reason; a bot's run holds as the bot's; one process verifies run after
// run.

#include "runs/verify.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/assets.h"
#include "engine/input_script.h"
#include "runs/record_headless.h"

using runs::RunFile;
using runs::Verdict;

namespace {

class VerifyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runs::setVerifyAssets(KAVAROO_ASSETS_DIR);
        // The demo run: the splash, the home menu's play button, then the run itself.
        runs::HeadlessSession player;
        player.start = "";
        player.frames = 900;
        player.script = engine::loadInputScript(std::string(KAVAROO_SOURCE_DIR) + "/desktop/demo-run.txt");
        playerRun = new std::string(runs::recordHeadless(player));
    }
    static void TearDownTestSuite() { delete playerRun; }
    static std::string changed(const std::function<void(RunFile&)>& change) {
        RunFile run = runs::readRunFile(*playerRun);
        change(run);
        return runs::writeRunFile(run);
    }
    static std::string* playerRun;
};
std::string* VerifyTest::playerRun = nullptr;

}  // namespace

TEST_F(VerifyTest, ARecordedRunHolds) {
    const Verdict v = runs::verifyRun(*playerRun);
    EXPECT_EQ(v.outcome, Verdict::Holds) << v.reason;
    EXPECT_EQ(v.replayed, runs::readRunFile(*playerRun).claimed);
    EXPECT_GT(v.replayed.miles, 50) << "the demo run ran";
    EXPECT_FALSE(v.header.botPlayed);
}

TEST_F(VerifyTest, AChangedRunIsRefusedWithItsReason) {
    const RunFile original = runs::readRunFile(*playerRun);
    // The first touch of the run itself (after the menus): the pedal held one frame later.
    size_t pedal = 0;
    while (pedal < original.events.size() && original.events[pedal].event.position.x < 1000) ++pedal;
    ASSERT_LT(pedal, original.events.size());
    const uint64_t pedalFrame = original.events[pedal].frame;
    struct Case {
        const char* name;
        std::function<void(RunFile&)> change;
        Verdict::Outcome outcome;
        std::string reason;
    };
    const Case cases[] = {
        {"one event a frame later", [&](RunFile& r) { ++r.events[pedal].frame; }, Verdict::Differs,
         "frame " + std::to_string((pedalFrame / runs::kDigestEvery + 1) * runs::kDigestEvery) + ": the game's state"},
        {"a mile more claimed", [](RunFile& r) { ++r.claimed.miles; }, Verdict::Differs,
         "the claimed miles " + std::to_string(original.claimed.miles + 1) + " are " +
             std::to_string(original.claimed.miles) + " in the replay"},
        {"a berry more claimed", [](RunFile& r) { ++r.claimed.gifts; }, Verdict::Differs, "the claimed berries"},
        {"another seed", [](RunFile& r) { ++r.seed; }, Verdict::Differs, ": the game's state differs"},
        {"other stored totals", [](RunFile& r) { r.start.gifts = 100; }, Verdict::Differs, "the game's state"},
        {"another rules version", [](RunFile& r) { ++r.rulesVersion; }, Verdict::Unreadable,
         "rules version " + std::to_string(runs::kRulesVersion + 1) + ", this build plays rules version " +
             std::to_string(runs::kRulesVersion)},
    };
    for (const Case& c : cases) {
        const Verdict v = runs::verifyRun(changed(c.change));
        EXPECT_EQ(v.outcome, c.outcome) << c.name << ": " << v.reason;
        EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.name << ": " << v.reason;
    }
}

TEST_F(VerifyTest, TheLimitsStopAReplay) {
    runs::VerifyLimits fewFrames;
    fewFrames.maxFrames = 899;
    Verdict v = runs::verifyRun(*playerRun, fewFrames);
    EXPECT_EQ(v.outcome, Verdict::Unreadable);
    EXPECT_NE(v.reason.find("claims 900 frames, more than the 899"), std::string::npos) << v.reason;
    runs::VerifyLimits noTime;
    noTime.maxCpuSeconds = 0;
    v = runs::verifyRun(*playerRun, noTime);
    EXPECT_EQ(v.outcome, Verdict::Differs);
    EXPECT_NE(v.reason.find("s of CPU by frame 600"), std::string::npos) << v.reason;
    v = runs::verifyRun("KVRN");
    EXPECT_EQ(v.outcome, Verdict::Unreadable);
    EXPECT_NE(v.reason.find("ends inside its header"), std::string::npos) << v.reason;
}

// The bot's touches are in the file; its run is a demo that counts nothing until the player
// takes over, and a replay that took it for the player's would count berries from frame 1.
TEST_F(VerifyTest, ABotsRunHoldsAsTheBots) {
    runs::HeadlessSession demo;
    demo.autoplay = true;
    demo.frames = 1500;
    demo.takeOverAt = 1200;
    const std::string bot = runs::recordHeadless(demo);
    const RunFile run = runs::readRunFile(bot);
    EXPECT_TRUE(run.botPlayed);
    EXPECT_EQ(run.takeoverFrame, 1200u);
    const Verdict v = runs::verifyRun(bot);
    EXPECT_EQ(v.outcome, Verdict::Holds) << v.reason;
    EXPECT_TRUE(v.header.botPlayed);
    EXPECT_EQ(v.replayed.gifts, 0) << "the bot's berries do not count";

    RunFile asPlayers = run;
    asPlayers.botPlayed = false;
    asPlayers.takeoverFrame = 0;
    const Verdict claimed = runs::verifyRun(runs::writeRunFile(asPlayers));
    EXPECT_EQ(claimed.outcome, Verdict::Differs) << "the bot's run does not hold as the player's";
}

// A server's worker verifies one file after another: each replay starts from nothing of the
// last, whatever it was. WebAssembly has no processes to replay in (one replay a page or a node
// run), so the web build has no such case.
#ifndef __EMSCRIPTEN__
TEST_F(VerifyTest, OneProcessVerifiesDifferentRunsOneAfterAnother) {
    runs::HeadlessSession other;
    other.seed = 11;
    other.frames = 700;
    other.script = {{1, {engine::InputEvent::Kind::Down, 9, {640, 400}, 0}},
                    {2, {engine::InputEvent::Kind::Up, 9, {640, 400}, 0}},
                    {50, {engine::InputEvent::Kind::Down, 0, {1100, 100}, 0}}};
    const std::string second = runs::recordHeadless(other);
    ASSERT_NE(runs::readRunFile(second).claimed, runs::readRunFile(*playerRun).claimed);
    const std::string* first = playerRun;
    for (const std::string* run : {first, &second, first, &second}) {
        const Verdict v = runs::verifyRun(*run);
        EXPECT_EQ(v.outcome, Verdict::Holds) << v.reason;
        EXPECT_EQ(v.replayed, runs::readRunFile(*run).claimed);
    }
}
#endif
