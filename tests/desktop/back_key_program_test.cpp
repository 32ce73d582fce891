// The back key in the program, headless, as a phone's: it closes what lies on top (the Play
// Games screens, the help picture; an interstitial, tested with the ad stand-in) and stops
// there; only on the bare home menu does it end the program.

#include <gtest/gtest.h>

#include <regex>

#include "program_runner.h"

namespace {

using desktoptest::run;
using desktoptest::RunResult;
using desktoptest::sceneOf;
using desktoptest::summaryNumber;
using desktoptest::summaryOf;
using desktoptest::TempDir;
using desktoptest::writeFile;

TEST(BackKeyProgram, ClosesWhatIsOnTopAndStopsThere) {
    struct Case {
        const char* name;
        const char* start;
        const char* input;
        const char* scene;  // where the run is after 90 frames
        bool ended;         // the program ended before them
    };
    // No ad fills in the first minutes after launch, so the result screen's back key plays
    // again at once; the local player is signed in by then, and headless the Play Games screens
    // open in the frame of the tap.
    const Case cases[] = {
        {"result screen, no ad yet: play again", "result", "30 key 6\n", "Gameplay", false},
        {"leaderboard", "home", "20 down 0 480 140\n21 up 0 480 140\n30 key 6\n", "Homepage", false},
        {"achievements", "home", "20 down 0 800 140\n21 up 0 800 140\n30 key 6\n", "Homepage", false},
        {"leaderboard closed, then the bare menu", "home", "20 down 0 480 140\n21 up 0 480 140\n30 key 6\n40 key 6\n",
         "Homepage", true},
        {"help", "home", "20 down 0 960 140\n21 up 0 960 140\n30 key 6\n", "Homepage", false},
        {"help closed, then the bare menu", "home", "20 down 0 960 140\n21 up 0 960 140\n30 key 6\n40 key 6\n",
         "Homepage", true},
        {"bare menu", "home", "30 key 6\n", "Homepage", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / "in.txt", c.input);
        RunResult r = run(dir, std::string("--headless --start ") + c.start + " --frames 90 --input in.txt --summary");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(sceneOf(r), c.scene) << summaryOf(r);
        EXPECT_EQ(summaryNumber(r, "frames") < 90, c.ended) << summaryOf(r);
    }
}

}  // namespace
