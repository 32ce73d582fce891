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
    {1, "fe4981fbea28b17d"},
    {144, "980911842dcbf1e5"},
    {180, "17a5445e72757417"},
    {230, "806f9a6a89c52cb8"},
    {290, "7c045a4c5a904dcb"},
    {400, "982cf2f3f4c02a9a"},
    {500, "37404252b890a797"},
    {600, "e41e2fe3e6631638"},
    {700, "57e34c14827c239d"},
    {840, "d6089c4cbed731f5"},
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
