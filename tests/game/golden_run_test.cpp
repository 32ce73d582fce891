// The golden run: the game launched as the program launches it, the demo run's input
// (desktop/demo-run.txt: the splash, the home menu's play button, then the run) played
// headless with seed 7, and a digest of the running scene's tree (positions, pictures,
// texts, ...) and the runner's three counters at chosen frames.
// Any change of behaviour shows as a changed digest at the first frame where it is seen.
//
// Updating on purpose: when a change is meant to change what the game does (new rules, new
// art, a new scene, a new demo run), run
//     KAVAROO_PRINT_DIGEST=1 build/tests/game/kavaroo_game_tests --gtest_filter='GoldenRun*'
// which prints the table of new values ready to paste over kGolden below; check that the
// first frame that changes is one where your change should show, and commit the table with
// the change. Then bump runs::kRulesVersion (runs/include/runs/run_file.h) and list the new
// version in kRules, as GoldenRules says: run files recorded before no longer replay.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameApplication.h"
#include "engine/input_script.h"
#include "engine/state_digest.h"
#include "runner_fixture.h"
#include "runs/run_digest.h"
#include "runs/run_file.h"

using namespace engine;
using gametest::RunnerTest;

namespace {

struct Golden {
    uint64_t frame;
    const char* digest;
};

// clang-format off
const Golden kGolden[] = {
    {1, "38ab91636750d86a"},
    {144, "cbed44ed7dc5c200"},
    {180, "54e320717b322530"},
    {230, "3a8b6e4258585ef8"},
    {290, "7739ef32e5a9964c"},
    {400, "1edf19834e9b3a09"},
    {500, "2dc5bee22ae35713"},
    {600, "c4284648c2a7af8d"},
    {700, "bf783c8b39e2170c"},
    {840, "d1114eb0d3ba1afe"},
};
// clang-format on

std::string digestNow() {
    StateDigest d;
    d.addTree(Director::getInstance()->getRunningScene());
    d.addNumber(Gameplay::Miles);
    d.addNumber(Gameplay::gifts);
    d.addNumber(Gameplay::Rabbit_count);
    d.addDecimal(Director::getInstance()->fadeAmount());
    return d.hex();
}

}  // namespace

// The rules a run file is played under (runs::kRulesVersion): a change of what the game does
// (the digests above) or of the assets that bear on play is a change of the rules, and a run
// recorded under the old rules would no longer replay. Each rules version is listed with the
// fingerprint of both; the newest must be this build's.
struct Rules {
    uint32_t version;
    const char* fingerprint;
};
// clang-format off
const Rules kRules[] = {
    {1, "b78c33fee824b664"},
    {2, "5cf5143d7ac8cd5b"},
    {3, "b9db5c7ae7f1f681"},  // the result screen's share button, the home menu's watch button
    {4, "02c9892dcc96573b"},  // the home menu's daily jungle button
};
// clang-format on

TEST(GoldenRules, AChangeOfTheGameBumpsTheRulesVersion) {
    StateDigest fingerprint;
    fingerprint.addText(runs::playAssetsDigest(KAVAROO_ASSETS_DIR));
    for (const Golden& g : kGolden) fingerprint.addText(g.digest);
    const Rules& newest = kRules[std::size(kRules) - 1];
    EXPECT_EQ(runs::kRulesVersion, newest.version) << "the newest rules listed are this build's";
    EXPECT_EQ(fingerprint.hex(), newest.fingerprint)
        << "the golden digests or the assets changed: run files of rules version " << newest.version
        << " no longer replay. Bump runs::kRulesVersion to " << newest.version + 1 << " and list {"
        << newest.version + 1 << ", \"" << fingerprint.hex() << "\"} here.";
}

class GoldenRunTest : public RunnerTest {
protected:
    GameApplication app;
};

TEST_F(GoldenRunTest, TheDemoRunPlaysAsItDidWhenItsDigestWasTaken) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    driver().schedule(loadInputScript(std::string(KAVAROO_SOURCE_DIR) + "/desktop/demo-run.txt"));
    std::vector<std::string> digests;
    digests.reserve(std::size(kGolden));
    for (const Golden& g : kGolden) {
        frames(static_cast<int>(g.frame - driver().frame()));
        ASSERT_EQ(driver().frame(), g.frame);
        digests.push_back(digestNow());
    }
    std::string table;
    for (size_t i = 0; i < digests.size(); ++i)
        table += "    {" + std::to_string(kGolden[i].frame) + ", \"" + digests[i] + "\"},\n";
    if (std::getenv("KAVAROO_PRINT_DIGEST")) std::printf("const Golden kGolden[] = {\n%s};\n", table.c_str());
    for (size_t i = 0; i < digests.size(); ++i)
        EXPECT_EQ(digests[i], kGolden[i].digest)
            << "frame " << kGolden[i].frame << " plays differently; if that is meant, the new table is\n"
            << table;
}
