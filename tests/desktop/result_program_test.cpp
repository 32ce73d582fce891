// The result screen in the program, headless: what its buttons and keys lead to, and what
// the desktop activity shows for the rate action.

#include <gtest/gtest.h>

#include <regex>

#include "engine/texture.h"
#include "program_runner.h"

namespace {

using desktoptest::readFile;
using desktoptest::run;
using desktoptest::RunResult;
using desktoptest::sceneOf;
using desktoptest::summaryOf;
using desktoptest::TempDir;
using desktoptest::writeFile;

// Each case starts on the result screen, feeds a short input script and reads from the summary
// which scene the program is in after 60 frames. The first case sends nothing and so gives the
// scene to compare with.
TEST(ResultProgram, ButtonsAndKeysLeadWhereTheySay) {
    struct Case {
        const char* name;
        const char* input;
        const char* scene;
    };
    // A rate press stays on this screen, just as no input does, so the notice it brings up is
    // checked by the next test.
    const Case cases[] = {
        {"nothing", "", "resultscreen"},
        {"play again", "5 down 0 640 220\n6 up 0 640 220\n", "Gameplay"},
        {"home", "5 down 0 440 220\n6 up 0 440 220\n", "Homepage"},
        {"rate", "5 down 0 840 220\n6 up 0 840 220\n", "resultscreen"},
        {"back key", "5 key 6\n", "Gameplay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / "in.txt", c.input);
        RunResult r = run(dir, "--headless --no-ads --start result --frames 60 --input in.txt --summary");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(sceneOf(r), c.scene) << summaryOf(r);
    }
}

TEST(ResultProgram, RateShowsAThankYouNoticeAndLogsIt) {
    TempDir dir;
    writeFile(dir / "in.txt", "5 down 0 840 220\n6 up 0 840 220\n");
    // The press falls on frame 5 and the release on frame 6, so the picture of frame 3 predates
    // the notice and that of frame 20, the last frame, follows it.
    RunResult r = run(dir,
                      "--headless --no-ads --start result --frames 20 --input in.txt --log --screenshot 3:before.png "
                      "--screenshot 20:after.png");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("I/AppActivity: rate: thank you for playing Kavaroo"), std::string::npos) << r.err;
    // The notice's dark green box at the bottom centre, over the jungle floor.
    engine::Image before = engine::Image::loadFile(dir / "before.png");
    engine::Image after = engine::Image::loadFile(dir / "after.png");
    engine::Color4B b = before.pixel(440, 720 - 38), a = after.pixel(440, 720 - 38);
    EXPECT_LT(a.r, 60) << "notice box";
    // Dark alone could be the ground itself, so the same pixel must also change: from 90,120,60 to
    // 20,60,30 the sum is 70 + 60 + 30 = 160, which passes.
    EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 60) << "the box is new";
}

}  // namespace
