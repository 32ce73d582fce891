// The whole app played headless by touches and keys, as a player goes round it: the splash,
// the home menu, a run and back, and the back key that closes the app.

#include <gtest/gtest.h>

#include <regex>

#include "program_runner.h"

using namespace desktoptest;

namespace {

int summaryNumber(const std::string& line, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("\"" + key + "\":(\\d+)"))) return -1;
    return std::stoi(m[1]);
}

TEST(AppRound, SplashHomeRunHomeAndTheBackKeyCloses) {
    TempDir dir;
    // The splash hands over by frame 203; sound off, play, the first touch, the pedal, back
    // to the home menu (a fade of 1.0 s) and the back key there.
    writeFile(dir / "round.txt",
              "210 down 0 320 140\n211 up 0 320 140\n"
              "220 down 0 640 300\n221 up 0 640 300\n"
              "250 down 0 640 400\n251 up 0 640 400\n"
              "300 down 0 1100 100\n400 up 0 1100 100\n"
              "420 key 6\n"
              "500 key 6\n");
    RunResult r = run(dir, "--headless --frames 2000 --summary --log --input round.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string line = summaryOf(r);
    EXPECT_EQ(summaryNumber(line, "frames"), 500) << "the back key in the home menu ends the program";
    EXPECT_NE(line.find("\"scene\":\"Homepage\""), std::string::npos) << line;
    EXPECT_GT(summaryNumber(line, "miles"), 0) << "the run went some way";
    EXPECT_EQ(summaryNumber(line, "sound"), 1);
    EXPECT_NE(r.err.find("touchlastttttttt"), std::string::npos) << "the run's intro ended";
    EXPECT_NE(r.err.find("inneeeerrrrr"), std::string::npos);

    // A restart opens on the splash again and the home menu reads the stored switch.
    RunResult again = run(dir, "--headless --frames 240 --summary");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const std::string later = summaryOf(again);
    EXPECT_NE(later.find("\"scene\":\"Homepage\""), std::string::npos) << later;
    EXPECT_EQ(summaryNumber(later, "sound"), 1) << later;
}

TEST(AppRound, EachStartNameOpensItsScreen) {
    struct Case {
        const char* start;
        const char* scene;
    };
    for (const Case& c : {Case{"splash", "Splash"}, Case{"home", "Homepage"}, Case{"runner", "Gameplay"}}) {
        TempDir dir;
        RunResult r = run(dir, std::string("--headless --frames 3 --summary --start ") + c.start);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(summaryOf(r).find(std::string("\"scene\":\"") + c.scene + "\""), std::string::npos)
            << c.start << ": " << summaryOf(r);
    }
    TempDir dir;
    EXPECT_NE(summaryOf(run(dir, "--headless --frames 3 --summary")).find("\"scene\":\"Splash\""), std::string::npos)
        << "the launch opens on the splash";
}

}  // namespace
