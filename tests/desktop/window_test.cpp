// The program in a real window under Xvfb, driven by device events that go through SDL's own
// event queue (--inject-events). Skipped where xvfb-run is not installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "engine/texture.h"
#include "margin_look.h"
#include "program_runner.h"
#include "runs/run_file.h"

using namespace desktoptest;

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    }
    // The display's client libraries (X11, D-Bus, the GL driver loaded at run time) keep
    // memory to the end of the process; under the sanitizer build the leak check of the
    // windowed program would report theirs, so it is off there (every other test keeps it).
    RunResult windowed(const std::string& args, const std::string& env = "") {
        return run(dir, args,
                   "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " + env + " xvfb-run -a -s '-screen 0 1280x1024x24'");
    }
    static int distance(engine::Color4B a, engine::Color4B b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    TempDir dir;
};

TEST_F(WindowTest, DrawsAndTheBackKeyInTheHomeMenuEndsTheProgram) {
    writeFile(dir / "events.txt", "90 key down Escape\n91 key up Escape\n");
    RunResult r = windowed("--start home --frames 600 --summary --inject-events events.txt --screenshot 60:window.png");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch m;
    const std::string line = summaryOf(r);
    ASSERT_TRUE(std::regex_search(line, m, std::regex(R"("frames":(\d+))"))) << r.out;
    const int frames = std::stoi(m[1]);
    EXPECT_GE(frames, 91);
    EXPECT_LT(frames, 600) << "the back key ended the program, not the frame limit";
    EXPECT_NE(line.find("\"scene\":\"Homepage\""), std::string::npos) << line;

    ASSERT_EQ(run(dir, "--headless --start home --frames 60 --screenshot 60:headless.png").exitCode, 0);
    engine::Image window = engine::Image::loadFile(dir / "window.png");
    engine::Image headless = engine::Image::loadFile(dir / "headless.png");
    ASSERT_EQ(window.width, 1280);
    ASSERT_EQ(window.height, 720);
    // The menu's buttons stand still: the window shows them as the software renderer does.
    const int points[][2] = {{640, 420}, {480, 580}, {640, 580}, {800, 580}, {320, 580}, {960, 580}, {100, 100}};
    for (const auto& p : points)
        EXPECT_LE(distance(window.pixel(p[0], p[1]), headless.pixel(p[0], p[1])), 30) << p[0] << "," << p[1];
}

TEST_F(WindowTest, RecordingReplaysToTheSameRun) {
    // Keyboard and gamepad shortcuts, a mouse tap and a finger.
    writeFile(dir / "events.txt",
              "1 mouse down 640 400\n2 mouse up 640 400\n"
              "60 key down Right\n100 key down Space\n104 key up Space\n"
              "140 key down Down\n170 key up Down\n200 key up Right\n"
              "210 pad axis righttrigger 30000\n240 pad down a\n243 pad up a\n"
              "260 pad axis lefty 20000\n280 pad axis lefty 0\n300 pad axis righttrigger 0\n"
              "310 finger down 1 1100 100\n380 finger up 1 1100 100\n");
    RunResult live =
        windowed("--start runner --frames 400 --summary --seed 3 --inject-events events.txt --record rec.run");
    ASSERT_EQ(live.exitCode, 0) << live.err;
    const std::string rec = recordedEvents(dir / "rec.run");
    writeFile(dir / "rec.txt", rec);
    for (const char* event :
         {" down 101 1100 100", " down 102 100 68", " down 103 270 68", " up 103 270 68", " down 1 1100 100"})
        EXPECT_NE(rec.find(event), std::string::npos) << event << " in\n" << rec;
    TempDir fresh;  // the stored totals as the live run found them: none
    RunResult replay =
        run(fresh, "--headless --start runner --frames 400 --summary --seed 3 --input '" + (dir / "rec.txt") + "'");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(summaryOf(replay), summaryOf(live));
    EXPECT_EQ(summaryOf(live).find("\"miles\":0,"), std::string::npos) << "the held pedal ran: " << summaryOf(live);
    // The window's run file, checked headless, holds as it is.
    RunResult verified = run(fresh, "--verify '" + (dir / "rec.run") + "'");
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
}

// A run watched in the window plays as it was played, eight times as fast here, takes no
// input of the player's and leaves the data folder as it was.
TEST_F(WindowTest, AWatchedRunPlaysAsItWasAndTouchesNothing) {
    writeFile(dir / "die.txt", "1 down 9 640 400\n2 up 9 640 400\n50 down 0 1100 100\n");
    TempDir played;
    RunResult live = run(played, "--headless --start runner --seed 7 --frames 900 --summary --input '" +
                                     (dir / "die.txt") + "' --record '" + (dir / "die.run") + "'");
    ASSERT_EQ(live.exitCode, 0) << live.err;
    // Faster three times over, a tap that must not reach the game, and Escape once the last
    // frame stays (injected events count the window's steps, whatever the speed).
    writeFile(dir / "events.txt",
              "1 key down Right\n2 key down Right\n3 key down Right\n10 mouse down 640 400\n11 mouse up 640 400\n"
              "902 key down Escape\n");
    RunResult watched = windowed("--watch die.run --summary --inject-events events.txt");
    ASSERT_EQ(watched.exitCode, 0) << watched.err;
    auto played_ = [](const std::string& line) {
        return std::regex_replace(line, std::regex(R"re(,"(sound|signed_in|saved)":[a-z0-9]+)re"), "");
    };
    EXPECT_EQ(played_(summaryOf(watched)), played_(summaryOf(live)));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "settings.txt")) << "no totals written";
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "best.run")) << "no best kept";
}

// The home menu's "watch your best run": the program starts again on the data folder's best
// run (here the command line it would start goes into a file, and the test starts it), goes
// back to the home menu at the run's end or on Escape, and the player's totals, best run and
// the session's own recording stay what the player played.
TEST_F(WindowTest, WatchingTheBestRunFromTheMenuComesBackToItAndTouchesNothing) {
    const std::filesystem::path data = dir.path() / "data";
    writeFile(dir / "die.txt", "1 down 9 640 400\n2 up 9 640 400\n50 down 0 1100 100\n");
    ASSERT_EQ(run(dir, "--headless --start runner --seed 7 --frames 900 --input die.txt").exitCode, 0);
    const std::string bestRun = readFile(data / "best.run"), totals = readFile(data / "settings.txt");
    ASSERT_FALSE(bestRun.empty());
    auto words = [&](const char* file) {
        std::string line, all;
        std::istringstream in(readFile(dir / file));
        while (std::getline(in, line)) all += " '" + line + "'";
        return all;
    };
    const std::string dataDir = " '--data-dir' '" + data.string() + "'";
    // The command line of a file, started here as run() starts every program: with the folder.
    auto next = [&](const char* file) {
        const std::string all = words(file);
        return all.rfind(dataDir, 0) == 0 ? all.substr(dataDir.size()) : all;
    };

    writeFile(dir / "tap.txt", "60 mouse down 1120 140\n61 mouse up 1120 140\n");
    RunResult menu = windowed("--start home --inject-events tap.txt --relaunch-args-to watch.txt --record session.run");
    ASSERT_EQ(menu.exitCode, 0) << menu.err;
    EXPECT_EQ(words("watch.txt"), dataDir + " '--watch' '" + (data / "best.run").string() + "' '--back-to-menu'");
    const runs::RunFile session = runs::loadRunFile(dir / "session.run");
    EXPECT_EQ(session.claimed.frames, 61u) << "the session up to the tap";
    EXPECT_EQ(session.claimed.scene, "Homepage");
    // A replay elsewhere has no best run to show: the button is the platform's, not the run's.
    RunResult verified = run(dir, "--verify session.run");
    EXPECT_EQ(verified.exitCode, 0) << verified.err;

    // To its end, sixteen times as fast; and stopped by Escape.
    for (const char* events :
         {"1 key down Right\n2 key down Right\n3 key down Right\n4 key down Right\n", "20 key down Escape\n"}) {
        SCOPED_TRACE(events);
        writeFile(dir / "watching.txt", events);
        RunResult watched =
            windowed(next("watch.txt") + " --inject-events watching.txt --relaunch-args-to menu.txt --summary");
        ASSERT_EQ(watched.exitCode, 0) << watched.err;
        EXPECT_EQ(words("menu.txt"), dataDir + " '--start' 'home'");
        EXPECT_EQ(readFile(data / "best.run"), bestRun);
        EXPECT_EQ(readFile(data / "settings.txt"), totals);
    }
    EXPECT_EQ(runs::loadRunFile(dir / "session.run"), session);

    // Back on the menu, with the best as it was and the button to watch it again.
    RunResult back = windowed(next("menu.txt") + " --frames 30 --summary --screenshot 30:back.png");
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(sceneOf(back), "Homepage");
    EXPECT_EQ(summaryNumber(back, "best"), runs::loadRunFile((data / "best.run").string()).claimed.miles);
    const engine::Color4B eye = engine::Image::loadFile(dir / "back.png").pixel(1120, 720 - 140 + 45);
    EXPECT_GT(eye.r, 200);  // the watch button's gold rim below the eye
    EXPECT_GT(eye.g, 150);
    EXPECT_LT(eye.b, 120);
}

TEST_F(WindowTest, BackgroundStopsTheFramesUntilTheWindowComesBack) {
    // Minimised from step 30 to step 90: the key at step 120 reaches the game some 60 frames
    // earlier than its step.
    writeFile(dir / "events.txt", "30 window minimized\n90 window restored\n120 key up Escape\n");
    RunResult r = windowed("--frames 300 --inject-events events.txt --record rec.run --summary");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch m;
    const std::string rec = recordedEvents(dir / "rec.run");
    ASSERT_TRUE(std::regex_search(rec, m, std::regex(R"((\d+) key 6)"))) << rec;
    EXPECT_LT(std::stoi(m[1]), 120 - 40);
    EXPECT_GE(std::stoi(m[1]), 120 - 70);
}

// Paused from step 30 to the resuming press at step 150: the back key at step 200 reaches
// the game some 120 frames earlier than its step, and the press that resumed never does.
struct PauseCase {
    const char* name;
    std::string pauseLine, resumeLines;
    std::string resumeEvent;  // must not be in the recording
};

class WindowPause : public WindowTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(WindowPause, StopsTheFramesUntilAKeyOrTapResumes) {
    const PauseCase& c = GetParam();
    writeFile(dir / "events.txt", "30 " + c.pauseLine + "\n" + c.resumeLines + "200 key up Escape\n");
    RunResult r = windowed("--frames 400 --start runner --inject-events events.txt --record rec.run --summary");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string rec = recordedEvents(dir / "rec.run");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(rec, m, std::regex(R"((\d+) key 6)"))) << rec;
    EXPECT_GE(std::stoi(m[1]), 200 - 130) << rec;
    EXPECT_LT(std::stoi(m[1]), 200 - 100) << rec;
    EXPECT_EQ(rec.find(c.resumeEvent), std::string::npos) << rec;
}

INSTANTIATE_TEST_SUITE_P(
    Window, WindowPause,
    ::testing::Values(
        PauseCase{"KeyPThenSpace", "key down P", "31 key up P\n150 key down Space\n152 key up Space\n", " 102 "},
        PauseCase{"FocusLostThenClick", "window focus-lost",
                  "140 window focus-gained\n150 mouse down 640 400\n152 mouse up 640 400\n", " 0 640"},
        PauseCase{"PadStartThenPadA", "pad down start", "31 pad up start\n150 pad down a\n152 pad up a\n", " 102 "},
        // The run's own pause button, clicked; and a run minimised, which comes back paused.
        PauseCase{"PauseButtonThenClick", "mouse down 1150 640",
                  "31 mouse up 1150 640\n150 mouse down 640 400\n152 mouse up 640 400\n", " 0 640"},
        PauseCase{"MinimizedRestoredThenSpace", "window minimized",
                  "100 window restored\n150 key down Space\n152 key up Space\n", " 102 "}),
    [](const auto& info) { return std::string(info.param.name); });

// A window of another shape is the screen: the whole design area is fitted in, every control
// where the 16:9 picture has it, and the margins show the world, not black bars.
TEST_F(WindowTest, AWindowOfAnotherShapeFitsTheDesignAreaAndFillsTheMargins) {
    struct Case {
        int width, height;
        bool marginsAboveAndBelow;
    };
    ASSERT_EQ(run(dir, "--headless --frames 40 --start runner --seed 2 --screenshot 40:full.png").exitCode, 0);
    engine::Image full = engine::Image::loadFile(dir / "full.png");
    for (const Case c : {Case{640, 480, true}, Case{600, 600, true}, Case{960, 360, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        writeFile(dir / "events.txt", "3 resize " + std::to_string(c.width) + " " + std::to_string(c.height) + "\n");
        RunResult r =
            windowed("--frames 40 --start runner --seed 2 --inject-events events.txt --screenshot 40:small.png");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        engine::Image small = engine::Image::loadFile(dir / "small.png");
        ASSERT_EQ(small.width, c.width) << "the screenshot is the whole window";
        ASSERT_EQ(small.height, c.height);
        const float scale = std::min(c.width / 1280.0f, c.height / 720.0f);
        const float offX = (c.width - 1280 * scale) / 2, offY = (c.height - 720 * scale) / 2;
        // The middle of the jump, duck and pedal buttons and of the two counters.
        const int points[][2] = {{100, 68}, {270, 68}, {1100, 100}, {130, 630}, {130, 540}};
        for (const auto& p : points) {
            const int sx = static_cast<int>(offX + p[0] * scale), sy = static_cast<int>(offY + (720 - p[1]) * scale);
            EXPECT_LE(distance(small.pixel(sx, sy), full.pixel(p[0], 720 - p[1])), 60)
                << "at design " << p[0] << "," << p[1];
        }
        // A line through the middle of each margin: hardly any black; the sky, the canopy and
        // the jungle rows in many colours; the soil below going on as the design area's
        // bottom row leaves off.
        auto colours = [&](int x0, int y0, int dx, int dy, int n) {
            const LineLook look = lookAlong(small, x0, y0, dx, dy, n);
            EXPECT_LT(look.black, n / 10);
            return look.colours;
        };
        const int margin = static_cast<int>(c.marginsAboveAndBelow ? offY : offX);
        ASSERT_GE(margin, 8);
        if (c.marginsAboveAndBelow) {
            EXPECT_GE(colours(0, margin / 2, 1, 0, c.width), 4u) << "above";
            colours(0, c.height - margin / 2, 1, 0, c.width);
            const int bottomRow = c.height - margin - 1;
            for (int x = 4; x < c.width; x += c.width / 12)
                EXPECT_LE(distance(small.pixel(x, c.height - margin / 2), small.pixel(x, bottomRow - 1)), 60)
                    << "below, at " << x;
        } else {
            EXPECT_GE(colours(margin / 2, 0, 0, 1, c.height), 4u) << "left";
            EXPECT_GE(colours(c.width - margin / 2, 0, 0, 1, c.height), 4u) << "right";
        }
    }
}

TEST_F(WindowTest, TheScreenOptionSetsTheShapeAndTheScreenshotSize) {
    RunResult r = windowed("--frames 20 --screen 2400x1080 --start runner --screenshot 20:phone.png");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    engine::Image phone = engine::Image::loadFile(dir / "phone.png");
    EXPECT_EQ(phone.width, 2400);
    EXPECT_EQ(phone.height, 1080);
}

TEST_F(WindowTest, AltEnterAndF11SwitchFullScreen) {
    writeFile(dir / "events.txt", "5 key down Alt+Return\n6 key up Alt+Return\n40 key down F11\n41 key up F11\n");
    RunResult r = windowed(
        "--frames 80 --log --inject-events events.txt --record rec.run --screenshot 30:full.png "
        "--screenshot 75:back.png");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    engine::Image full = engine::Image::loadFile(dir / "full.png");
    engine::Image back = engine::Image::loadFile(dir / "back.png");
    EXPECT_EQ(full.width, 1280);
    EXPECT_EQ(full.height, 1024) << "the whole 1280 x 1024 display is the screen";
    EXPECT_NE(r.err.find("output 1280 x 1024 pixels, screen 1280 x 1024 at (0, 0)"), std::string::npos) << r.err;
    EXPECT_EQ(back.width, 1280);
    EXPECT_EQ(back.height, 720);
    EXPECT_EQ(recordedEvents(dir / "rec.run").find(" 104 "), std::string::npos) << "Alt+Enter is not the bridge button";
}

// The result screen's keys press its buttons; the runner's jump and bridge keys press none.
TEST_F(WindowTest, ResultScreenKeysPressItsButtons) {
    struct Case {
        const char* events;
        const char* scene;
        bool rated;
    };
    const Case cases[] = {
        {"", "resultscreen", false},
        {"5 key down H\n6 key up H\n", "Homepage", false},
        {"5 key down R\n6 key up R\n", "resultscreen", true},
        {"5 key down Escape\n6 key up Escape\n", "Gameplay", false},
        {"5 key down Space\n6 key up Space\n5 key down Return\n6 key up Return\n", "resultscreen", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        writeFile(dir / "events.txt", c.events);
        RunResult r = windowed("--start result --no-ads --frames 60 --log --summary --inject-events events.txt");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(summaryOf(r).find(std::string("\"scene\":\"") + c.scene + "\""), std::string::npos) << summaryOf(r);
        EXPECT_EQ(r.err.find("rate: thank you for playing Kavaroo") != std::string::npos, c.rated) << r.err;
    }
}

// The window draws a frame only after a frame ran (or when it must show one again) and shows
// it only when it differs from what the window shows: the home menu standing still is shown
// a few times, a run nearly every frame, and a paused run is drawn once under its notice and
// not again while it stays paused; the same with either renderer, which --log names.
TEST_F(WindowTest, ShowsAFrameOnlyWhenTheScreenChanged) {
    // How many drawings a window makes depends on how well the machine keeps up (one that
    // falls behind leaves drawings out to keep time), so what is asked is what it shows of
    // them: a run changes every frame, so it shows what it draws; a still menu shows a few.
    struct Case {
        const char* name;
        std::string args, events;
        const char* renderer;  // in the --log line
        int maxShown;
        // A run's drawings that it may leave unshown, as they repeat the one before: the still
        // screen before the bot's first tap (some 36 frames), the window's own events, the
        // notice of a pause; -1 for a screen that stands still.
        int maxDrawnNotShown;
        // Drawings with no frame run before them: the window's own events (shown, exposed), the
        // notice of a pause and its end; a loop drawing while paused makes dozens.
        int maxDrawnBeyondFrames;
    };
    const std::string pause = "30 key down P\n31 key up P\n150 key down Space\n151 key up Space\n";
    const std::vector<Case> cases = {
        {"home menu", "--start home --frames 240", "", "renderer: software", 10, -1, 3},
        {"home menu, sdl renderer", "--start home --frames 240 --renderer sdl", "", "renderer: sdl, the ", 10, -1, 3},
        {"a run", "--start runner --autoplay --frames 240 --seed 4", "", "renderer: software", 240, 45, 3},
        {"a run paused and resumed", "--start runner --autoplay --frames 120 --seed 4", pause, "renderer: software",
         122, 45, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir / "events.txt", c.events);
        RunResult r = windowed(c.args + " --log --inject-events events.txt");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(c.renderer), std::string::npos) << r.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.err, m, std::regex(R"(window: (\d+) frames in .*, (\d+) drawn, (\d+) shown)")))
            << r.err;
        const int frames = std::stoi(m[1]), drawn = std::stoi(m[2]), shown = std::stoi(m[3]);
        EXPECT_GE(shown, 1) << r.err;
        EXPECT_LE(shown, c.maxShown) << r.err;
        if (c.maxDrawnNotShown >= 0) {
            EXPECT_GE(shown, drawn - c.maxDrawnNotShown) << r.err;
        }
        EXPECT_LE(drawn, frames + c.maxDrawnBeyondFrames) << r.err;
    }
}

TEST_F(WindowTest, NoSoundDeviceSaysSoOnceAndPlaysSilently) {
    RunResult r = windowed("--frames 10 --summary", "SDL_AUDIODRIVER=no-such-driver");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int lines = 0;
    for (size_t at = r.err.find("playing silently"); at != std::string::npos;
         at = r.err.find("playing silently", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1) << r.err;
    EXPECT_NE(summaryOf(r).find("\"frames\":10"), std::string::npos);
}

}  // namespace
