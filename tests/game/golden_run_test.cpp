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
// the change.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameApplication.h"
#include "engine/input_script.h"
#include "engine/state_digest.h"
#include "runner_fixture.h"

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
    {180, "8e071c50d56db25a"},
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
