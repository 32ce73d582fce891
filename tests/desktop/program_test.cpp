// The kavaroo program run headless by path: options, wrong command lines, input scripts,
// recordings, screenshots.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "engine/texture.h"
#include "margin_look.h"
#include "program_runner.h"

using namespace desktoptest;

namespace {

// Launches the built program through run() and judges it by its exit code, its two output streams
// and the files it leaves behind. Most runs are headless with a set number of frames, so they end
// by themselves. Each test has its own TempDir, which is the program's working directory and also
// holds its data folder. Relative names such as in.txt therefore resolve there, and runs sharing a
// folder share stored totals, while a fresh folder starts with none; the tests that compare two
// runs depend on this.
const std::string kDemo = std::string(KAVAROO_SOURCE_DIR) + "/desktop/demo-run.txt";

// One rejected command line. The args go through the shell as they stand, and expected is just a
// part of the error message, so the rest of the wording may change freely.
struct BadCommandLine {
    const char* name;
    std::string args;
    std::string scriptText;  // written to bad.txt when not empty
    std::string expected;    // in the message
};

class WrongCommandLine : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(WrongCommandLine, ExitsWithCodeTwoAndSaysWhy) {
    const BadCommandLine& c = GetParam();
    TempDir dir;
    // Written into the folder run() changes to, which is why the args can name it simply as
    // bad.txt.
    if (!c.scriptText.empty()) writeFile(dir / "bad.txt", c.scriptText);
    RunResult r = run(dir, c.args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << "stderr: " << r.err;
    // Several rows ask for --summary, so this shows that the program stopped before running rather
    // than complaining and carrying on.
    EXPECT_EQ(r.out.find("{\"frames\""), std::string::npos) << "no summary after a wrong command line";
}

INSTANTIATE_TEST_SUITE_P(
    Options, WrongCommandLine,
    ::testing::Values(
        BadCommandLine{"UnknownOption", "--headless --wobble", "", "unknown option '--wobble'"},
        BadCommandLine{"FramesNotANumber", "--headless --frames ten", "",
                       "--frames needs a whole number from 0 to 9223372036854775807, not 'ten'"},
        BadCommandLine{"FramesAboveTwoToThe63", "--headless --frames 9223372036854775808 --summary", "",
                       "--frames needs a whole number from 0 to 9223372036854775807"},
        BadCommandLine{"SeedAbove64Bits", "--headless --seed 18446744073709551616", "", "--seed needs a whole number"},
        BadCommandLine{"NegativeFrames", "--headless --frames -3", "", "--frames needs a whole number"},
        BadCommandLine{"MissingValue", "--headless --frames", "", "--frames needs a value"},
        BadCommandLine{"UnknownScene", "--headless --start moon", "", "--start takes splash, home"},
        BadCommandLine{"ScreenshotWithoutFile", "--headless --screenshot 10", "", "--screenshot takes FRAME:FILE.png"},
        BadCommandLine{"ScreenshotFrameZero", "--headless --screenshot 0:a.png", "", "frames count from 1"},
        BadCommandLine{"ScreenshotUnwritable", "--headless --screenshot 5:/no/such/folder/a.png", "",
                       "--screenshot cannot write '/no/such/folder/a.png'"},
        BadCommandLine{"ScreenshotIntoAFolder", "--headless --screenshot 5:.", "", "--screenshot cannot write '.'"},
        BadCommandLine{"DataDirUnwritable", "--headless --frames 5 --data-dir /proc/kavaroo-data --summary", "",
                       "--data-dir cannot write '/proc/kavaroo-data'"},
        BadCommandLine{"DataDirIsAFile", "--headless --frames 5 --data-dir /dev/null", "",
                       "--data-dir cannot write '/dev/null'"},
        BadCommandLine{"RecordUnwritable", "--headless --record /no/such/folder/r.txt", "",
                       "--record cannot write '/no/such/folder/r.txt'"},
        BadCommandLine{"MissingScript", "--headless --input nowhere.txt", "", "nowhere.txt"},
        BadCommandLine{"ScriptUnknownEvent", "--headless --input bad.txt", "1 down 0 1 1\n# fine\n3 jump 0 1 1\n",
                       "bad.txt:3"},
        BadCommandLine{"ScriptMissingPosition", "--headless --input bad.txt", "\n\n\n\n7 down 0 100\n", "bad.txt:5"},
        BadCommandLine{"ScriptNotAFrame", "--headless --input bad.txt", "x down 0 1 1\n", "bad.txt:1"},
        BadCommandLine{"ScriptIsAFolder", "--headless --input .", "", ".:0: cannot read the input script (is a folder"},
        BadCommandLine{"ScriptNeverEnds", "--headless --input /dev/zero", "", "larger than 16777216 bytes"},
        BadCommandLine{"InjectionIsAFolder", "--inject-events .", "", "cannot read the file (is a folder"},
        BadCommandLine{"ScreenshotNotPng", "--headless --screenshot 5:x.jpg", "",
                       "--screenshot writes PNG pictures only; name the file .png, not 'x.jpg'"},
        BadCommandLine{"ScreenshotNotPngInAFolder", "--headless --screenshot 5:shots.v2/x.JPEG", "",
                       "not 'shots.v2/x.JPEG'"},
        BadCommandLine{"ScreenWithoutHeight", "--headless --screen 2400", "", "--screen takes WIDTHxHEIGHT"},
        BadCommandLine{"ScreenZero", "--headless --screen 0x720", "", "--screen takes WIDTHxHEIGHT"},
        BadCommandLine{"ScreenNotNumbers", "--headless --screen axb", "", "not 'axb'"},
        BadCommandLine{"ScreenHuge", "--headless --screen 99999x720", "", "1 to 16384 each"},
        BadCommandLine{"ScreenMorePixelsThanAPicture", "--headless --screen 16384x16384", "",
                       "--screen 16384x16384 is larger than a picture can be (1 to 16384 each, at most 64 M pixels)"},
        BadCommandLine{"FramesWithABlank", "--headless --frames ' 5'", "", "--frames needs a whole number"},
        BadCommandLine{"ScreenWithABlank", "--headless --screen '640x 360'", "", "--screen takes WIDTHxHEIGHT"},
        BadCommandLine{"EmptyDataDir", "--headless --frames 5 --data-dir ''", "",
                       "--data-dir needs a value, not an empty one"},
        BadCommandLine{"EmptyInput", "--headless --input ''", "", "--input needs a value, not an empty one"},
        BadCommandLine{"EmptyRecord", "--headless --record ''", "", "--record needs a value, not an empty one"},
        BadCommandLine{"EmptyAssets", "--headless --assets ''", "", "--assets needs a value, not an empty one"},
        BadCommandLine{"MissingAssetsFolder", "--headless --frames 5 --assets nowhere", "",
                       "--assets needs a folder; there is none at 'nowhere'"},
        BadCommandLine{"RecordIntoADevice", "--headless --record /dev/full", "",
                       "--record cannot write '/dev/full' (not a file: a pipe or a device)"},
        BadCommandLine{"ScreenshotIntoADevice", "--headless --screenshot 5:/dev/full", "",
                       "--screenshot cannot write '/dev/full' (not a file: a pipe or a device)"},
        BadCommandLine{"RendererUnknown", "--headless --renderer gl", "", "--renderer takes software or sdl, not 'gl'"},
        BadCommandLine{"BackToMenuWithoutAWatch", "--headless --back-to-menu", "", "--back-to-menu goes with --watch"},
        BadCommandLine{"InjectionNeedsTheWindow", "--headless --inject-events bad.txt", "1 key down Escape\n",
                       "--inject-events needs the window"},
        BadCommandLine{"InjectionUnknownKey", "--inject-events bad.txt", "1 key down Escape\n2 key down Wobble\n",
                       "bad.txt:2: unknown key 'Wobble'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Program, HelpListsTheOptionsAndExitsZero) {
    TempDir dir;
    RunResult r = run(dir, "--help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option :
         {"--headless", "--frames", "--start", "--input", "--record", "--screenshot", "--data-dir", "--assets",
          "--seed", "--log", "--summary", "--no-ads", "--screen", "--renderer", "pauses"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(Program, SummaryLineHasEveryKey) {
    TempDir dir;
    RunResult r = run(dir, "--headless --start runner --frames 90 --summary");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string line = summaryOf(r);
    EXPECT_TRUE(std::regex_match(
        line, std::regex(R"(\{"frames":90,"scene":"Gameplay","miles":\d+,"gifts":\d+,)"
                         R"("rabbits":\d+,"sound":[01],"signed_in":(true|false),"best":\d+,"saved":true\})")))
        << line;
}

TEST(Program, DemoRunMovesTheHeroAndRepeatsExactly) {
    TempDir dir, other;  // fresh stored totals for each
    // From the splash through the home menu's play button into the run.
    RunResult first = run(dir, "--headless --frames 840 --summary --seed 7 --input '" + kDemo + "'");
    // The second run needs its own folder: in the first one's folder it would start from the
    // stored coins and its gifts would differ, although seed and script are the same.
    RunResult again = run(other, "--headless --frames 840 --summary --seed 7 --input '" + kDemo + "'");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(summaryOf(first), summaryOf(again));
    const int miles = summaryNumber(first, "miles");
    // summaryNumber() gives -1 when the key is missing, so this separates a broken summary from a
    // hero who hardly moved.
    ASSERT_GE(miles, 0) << summaryOf(first);
    EXPECT_GT(miles, 50) << "the pedal is held for over 500 frames";
}

TEST(Program, StoredTotalsSurviveARestart) {
    TempDir dir;
    auto gifts = [](const RunResult& r) { return summaryNumber(r, "gifts"); };
    RunResult first = run(dir, "--headless --frames 840 --summary --seed 7 --input '" + kDemo + "'");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Without this the doubling check below could pass on 0 == 2 * 0 with nothing stored at all.
    ASSERT_GT(gifts(first), 0) << "the demo run takes coins";
    // The next launch starts from the stored total and adds the same run's coins to it.
    RunResult second = run(dir, "--headless --frames 840 --summary --seed 7 --input '" + kDemo + "'");
    // Seed and script are the same, so the second run earns what the first did on top of the
    // stored total: 12 gifts would become 24.
    EXPECT_EQ(gifts(second), 2 * gifts(first));
}

// The best distance is stored beside the totals, whatever else the file holds (a key of a
// later version stays as it was), and the summary says it.
TEST(Program, TheBestDistanceIsStoredAndKeptWithTheOtherKeys) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data");
    writeFile(dir / "data/settings.txt", "cheerys=5\nsomeday=42\n");
    // A run straight into the opening's first rabbit, held on the pedal only: it ends.
    writeFile(dir / "in.txt", "1 down 0 640 400\n2 up 0 640 400\n60 down 0 1100 100\n");
    RunResult first = run(dir, "--headless --start runner --frames 700 --summary --seed 7 --input in.txt");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_NE(summaryOf(first).find("\"scene\":\"resultscreen\""), std::string::npos) << summaryOf(first);
    const int miles = summaryNumber(first, "miles");
    ASSERT_GT(miles, 0);
    EXPECT_EQ(summaryNumber(first, "best"), miles);
    const std::string stored = readFile(dir / "data/settings.txt");
    for (const std::string& line : {"bestmiles=" + std::to_string(miles), std::string("someday=42")})
        EXPECT_NE(stored.find(line + "\n"), std::string::npos) << line << " in\n" << stored;
    // The next launch shows it on the home menu's summary too.
    RunResult home = run(dir, "--headless --start home --frames 5 --summary");
    EXPECT_EQ(summaryNumber(home, "best"), miles);
}

// Totals that cannot be stored (here settings.txt is a folder): the player sees it on screen,
// the log says it once with the reason, the summary says "saved":false and the run fails.
TEST(Program, AFailedSaveIsShownLoggedOnceAndFailsTheRun) {
    TempDir broken, fine;
    std::filesystem::create_directories(broken / "data/settings.txt/inside");
    const std::string args =
        "--headless --frames 840 --summary --log --seed 7 --screenshot 840:shot.png --input '" + kDemo + "'";
    RunResult failed = run(broken, args);
    RunResult saved = run(fine, args);
    EXPECT_EQ(failed.exitCode, 1) << failed.err;
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_NE(summaryOf(failed).find("\"saved\":false}"), std::string::npos) << summaryOf(failed);
    EXPECT_NE(summaryOf(saved).find("\"saved\":true}"), std::string::npos) << summaryOf(saved);
    ASSERT_GT(summaryNumber(failed, "gifts"), 1) << "several coins, several failed writes";
    size_t told = 0;
    for (size_t at = 0; (at = failed.err.find("cannot replace", at)) != std::string::npos; ++at) ++told;
    EXPECT_EQ(told, 1u) << failed.err;
    EXPECT_NE(failed.err.find("kavaroo: progress not saved: SETTINGS FILE IS A FOLDER"), std::string::npos)
        << failed.err;
    EXPECT_TRUE(std::filesystem::is_directory(broken / "data/settings.txt/inside"));
    // The red notice below the banner, left of its text; the jungle there when saved.
    const engine::Color4B shown = engine::Image::loadFile(broken / "shot.png").pixel(226, 78);
    const engine::Color4B jungle = engine::Image::loadFile(fine / "shot.png").pixel(226, 78);
    auto red = [](engine::Color4B c) { return c.r > c.g + 80 && c.r > c.b + 80; };
    EXPECT_TRUE(red(shown));
    EXPECT_FALSE(red(jungle));
}

// One program per data folder: while another holds the folder's lock a second program exits
// 2 naming the folder and touches nothing; the lock goes with the process that held it, even
// when that process is killed.
TEST(Program, ASecondProgramOnTheSameDataFolderExitsTwoNamingIt) {
    TempDir dir;
    ASSERT_EQ(run(dir, "--headless --frames 5").exitCode, 0);  // makes the folder and its lock file
    const std::string lockFile = dir / "data/kavaroo.lock";
    {
        const int held = ::open(lockFile.c_str(), O_RDWR);  // as a first program holds it
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        RunResult second = run(dir, "--headless --frames 840 --summary --seed 7 --input '" + kDemo + "'");
        ::close(held);
        EXPECT_EQ(second.exitCode, 2);
        EXPECT_NE(second.err.find("another kavaroo is playing with the data folder " + (dir / "data")),
                  std::string::npos)
            << second.err;
        EXPECT_EQ(summaryOf(second), "");
        EXPECT_FALSE(std::filesystem::exists(dir / "data/settings.txt")) << "the second wrote nothing";
    }
    // A first program killed while it plays: the next one starts.
    const std::string command =
        "exec " + emulated(program()) + " --headless --data-dir '" + (dir / "data") + "' >/dev/null 2>&1";
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the system lists its lock (it plays without end meanwhile); looking never takes
    // the lock, which would turn the first program away.
    auto heldBy = [](pid_t pid) {
        const std::regex lock("FLOCK +ADVISORY +WRITE +" + std::to_string(pid) + " ");
        return std::regex_search(readFile("/proc/locks"), lock);
    };
    bool heldByFirst = false;
    for (int i = 0; i < 1000 && !(heldByFirst = heldBy(first)); ++i) ::usleep(10 * 1000);
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    EXPECT_TRUE(heldByFirst) << "the first program took the lock";
    EXPECT_EQ(run(dir, "--headless --frames 5").exitCode, 0);
}

// A lock that cannot be taken for another reason than another program is no lock at all: the
// program says why, naming the folder, and plays nothing rather than play unguarded.
TEST(Program, ALockThatCannotBeTakenIsAnErrorNamingTheFolderAndWhy) {
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path& lock);
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", [](const std::filesystem::path& lock) { std::filesystem::create_directories(lock / "inside"); },
         "(Is a directory)"},
        {"a dangling link",
         [](const std::filesystem::path& lock) { std::filesystem::create_symlink("/no/such/folder/lock", lock); },
         "(No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directories(dir / "data");
        c.make(dir / "data/kavaroo.lock");
        RunResult r = run(dir, "--headless --frames 840 --summary --seed 7 --input '" + kDemo + "'");
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("kavaroo: cannot lock the data folder " + (dir / "data") + ": " +
                             (dir / "data/kavaroo.lock") + " cannot be opened " + c.reason),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(summaryOf(r), "");
        EXPECT_FALSE(std::filesystem::exists(dir / "data/settings.txt")) << "nothing played, nothing written";
    }
}

// The write check's file, left by a program killed in the middle of it, is never in the way of
// a later one and is cleared by the next program that holds the folder.
TEST(Program, WriteCheckFilesLeftByAKilledProgramAreClearedAndNeverInTheWay) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data");
    // Left by programs of every process id the next one may get, in the old form and the new.
    for (int pid = 2; pid < 200; ++pid) writeFile(dir / ("data/.kavaroo-write-test-" + std::to_string(pid)), "k");
    writeFile(dir / "data/.kavaroo-write-test-77-a1B2c3", "k");
    RunResult r = run(dir, "--headless --frames 840 --summary --seed 7 --log --input '" + kDemo + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(summaryOf(r).find("\"saved\":true"), std::string::npos) << summaryOf(r);
    EXPECT_NE(r.err.find("data: removed 199 temporary files"), std::string::npos) << r.err;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "data"))
        EXPECT_EQ(entry.path().filename().string().rfind(".kavaroo-write-test-", 0), std::string::npos) << entry.path();
}

// Without --data-dir the folder is the user's data folder; one that cannot be made is told with
// the permission it lacks, on the terminal and as the reason progress is not saved.
TEST(Program, AHomeFolderThatCannotBeWrittenIsToldWithThePermissionItLacks) {
    TempDir dir;
    const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    const std::string command = "cd '" + dir.path().string() +
                                "' && env -u XDG_DATA_HOME HOME=/sys/kavaroo-no-home SDL_AUDIODRIVER=dummy " +
                                emulated(program()) + " --headless --frames 840 --summary --seed 7 --input '" + kDemo +
                                "' >'" + out + "' 2>'" + err + "' </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    RunResult r{WEXITSTATUS(status), readFile(out), readFile(err)};
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("kavaroo: cannot write the data folder /sys/kavaroo-no-home/.local/share/kavaroo ("),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("kavaroo: progress not saved: NO PERMISSION"), std::string::npos) << r.err;
    EXPECT_NE(summaryOf(r).find("\"saved\":false"), std::string::npos) << summaryOf(r);
}

// Play Games' file replaced by what it cannot read neither ends nor hangs the run: it signs in,
// plays and names the file in its log.
TEST(Program, APlayGamesFileThatIsAFolderOrAPipeNeitherEndsNorHangsTheRun) {
    TempDir folder, pipe;
    std::filesystem::create_directories(folder / "data/playgames.txt/inside");
    std::filesystem::create_directories(pipe / "data");
    ASSERT_EQ(::mkfifo((pipe / "data/playgames.txt").c_str(), 0600), 0);
    const std::string args = "--headless --frames 840 --summary --log --seed 7 --input '" + kDemo + "'";
    RunResult a = run(folder, args, "timeout 20"), b = run(pipe, args, "timeout 20");
    EXPECT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(b.exitCode, 0) << b.err;
    EXPECT_NE(summaryOf(a).find("\"signed_in\":true"), std::string::npos) << summaryOf(a);
    EXPECT_NE(summaryOf(b).find("\"signed_in\":true"), std::string::npos) << summaryOf(b);
    EXPECT_NE(a.err.find((folder / "data/playgames.txt") + ": cannot read (is a folder"), std::string::npos) << a.err;
}

// Negative totals in a file that matches its checksum (made by hand: the game never writes
// them) read as none: the run's berries count from 0.
TEST(Program, NegativeStoredTotalsCountFromNothing) {
    TempDir fresh, negative;
    const std::string body = "Rabbitkilled=-5\nbestmiles=-1\ncheerys=-2147483643\n";
    char end[32];
    std::snprintf(end, sizeof end, "#end %08lx\n",
                  crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    std::filesystem::create_directories(negative / "data");
    writeFile(negative / "data/settings.txt", body + end);
    const std::string args = "--headless --frames 840 --summary --seed 7 --input '" + kDemo + "'";
    RunResult expected = run(fresh, args), r = run(negative, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GT(summaryNumber(expected, "gifts"), 0);
    EXPECT_EQ(summaryNumber(r, "gifts"), summaryNumber(expected, "gifts")) << summaryOf(r);
    EXPECT_EQ(summaryNumber(r, "best"), summaryNumber(expected, "best")) << summaryOf(r);
    EXPECT_NE(readFile(negative / "data/settings.txt")
                  .find("cheerys=" + std::to_string(summaryNumber(expected, "gifts")) + "\n"),
              std::string::npos);
}

// A pipe never hangs the run: as a screenshot or a recording it is refused at once (nothing
// would read it before the run ends), as an input script it is read to its end (here it has
// no writer: an empty script).
TEST(Program, PipesAreRefusedForOutputAndReadForInputWithoutAHang) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    // `timeout`: a hang would show as its exit code 124, not stall the tests.
    RunResult shot = run(dir, "--headless --frames 5 --screenshot 3:pipe.png", "timeout 20");
    EXPECT_EQ(shot.exitCode, 2);
    EXPECT_NE(shot.err.find("--screenshot cannot write 'pipe.png' (not a file: a pipe or a device)"), std::string::npos)
        << shot.err;
    RunResult record = run(dir, "--headless --frames 5 --record pipe", "timeout 20");
    EXPECT_EQ(record.exitCode, 2);
    EXPECT_NE(record.err.find("--record cannot write 'pipe' (not a file: a pipe or a device)"), std::string::npos)
        << record.err;
    RunResult input = run(dir, "--headless --frames 5 --summary --input pipe", "timeout 20");
    EXPECT_EQ(input.exitCode, 0) << input.err;
    EXPECT_EQ(summaryNumber(input, "frames"), 5);
}

// Play Games answers at defined frames headless: a sign-in/sign-out script played twice logs
// the same lines, and each tap of the panel's button takes effect in the frame of its click.
TEST(Program, SigningInAndOutHeadlessIsTheSameEveryRunToTheFrame) {
    TempDir first, second;
    // The panel's button at the top right: out (the home menu signed in at its set-up), in, out.
    const std::string taps =
        "60 down 0 1180 670\n61 up 0 1180 670\n120 down 0 1180 670\n121 up 0 1180 670\n"
        "180 down 0 1180 670\n181 up 0 1180 670\n";
    writeFile(first / "taps.txt", taps);
    writeFile(second / "taps.txt", taps);
    const std::string args = "--headless --start home --input taps.txt --log --summary --seed 3 --frames ";
    RunResult a = run(first, args + "240"), b = run(second, args + "240");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(a.err, b.err);
    EXPECT_EQ(summaryOf(a), summaryOf(b));
    size_t finished = 0;
    for (size_t at = 0; (at = a.err.find("Sign in finished with a result of", at)) != std::string::npos; ++at)
        ++finished;
    EXPECT_EQ(finished, 4u) << a.err;
    const std::pair<int, bool> signedInAfter[] = {{2, true},   {60, true},  {61, false}, {120, false},
                                                  {121, true}, {180, true}, {181, false}};
    for (const auto& [frames, signedIn] : signedInAfter) {
        TempDir dir;
        writeFile(dir / "taps.txt", taps);
        const std::string line = summaryOf(run(dir, args + std::to_string(frames)));
        EXPECT_NE(line.find(signedIn ? "\"signed_in\":true" : "\"signed_in\":false"), std::string::npos)
            << frames << ": " << line;
    }
}

// A write cut short by a kill leaves its temporary file; the next program, holding the folder,
// clears such files away and leaves everything else.
TEST(Program, TemporaryFilesLeftByAKilledProgramAreCleared) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data");
    writeFile(dir / "data/settings.txt.tmp-4321-7", "cheer");
    writeFile(dir / "data/playgames.txt.tmp-4321-8", "achie");
    writeFile(dir / "data/notes.tmp", "mine");
    RunResult r = run(dir, "--headless --frames 5 --log");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("data: removed 2 temporary files"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "data/settings.txt.tmp-4321-7"));
    EXPECT_FALSE(std::filesystem::exists(dir / "data/playgames.txt.tmp-4321-8"));
    EXPECT_TRUE(std::filesystem::exists(dir / "data/notes.tmp"));
}

TEST(Program, RecordingAHeadlessRunWritesTheEventsItDelivered) {
    TempDir dir;
    writeFile(dir / "in.txt",
              "# a tap, then the pedal\n1 down 0 640 400\n2 up 0 640 400\n50 down 0 1100 100\n80 key 6\n");
    RunResult r = run(dir, "--headless --start runner --frames 100 --input in.txt --record rec.run --summary");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string rec = recordedEvents(dir / "rec.run");
    for (const char* line : {"1 down 0 640 400\n", "2 up 0 640 400\n", "50 down 0 1100 100\n", "80 key 6\n"})
        EXPECT_NE(rec.find(line), std::string::npos) << line << " in\n" << rec;
    writeFile(dir / "rec.txt", rec);
    RunResult replay = run(dir, "--headless --start runner --frames 100 --input rec.txt --summary");
    EXPECT_EQ(summaryOf(replay), summaryOf(r));
    EXPECT_EQ(run(dir, "--verify rec.run").exitCode, 0);
}

TEST(Program, ScreenshotsAreWrittenForTheirFrames) {
    TempDir dir;
    writeFile(dir / "tap.txt", "1 down 0 640 400\n2 up 0 640 400\n");
    // The option may be given more than once; each picture belongs to its own frame of the same
    // run.
    RunResult r =
        run(dir, "--headless --start runner --frames 120 --input tap.txt --screenshot 90:a.png --screenshot 120:b.png");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"a.png", "b.png"}) {
        engine::Image img = engine::Image::loadFile(dir / name);
        EXPECT_EQ(img.width, 1280);
        EXPECT_EQ(img.height, 720);
        // Green left of the jump button's arrow (the button stands at (100, 68)): not a
        // blank or darkened frame.
        engine::Color4B c = img.pixel(100 - 42, 720 - 68);
        // In a grey, black or white frame the three channels are about equal, so green has to lead
        // both others by a clear margin.
        EXPECT_GT(c.g, c.r + 40) << name;
        EXPECT_GT(c.g, c.b + 40) << name;
    }
    EXPECT_NE(r.out.find("screenshot: a.png"), std::string::npos);
}

// A screenshot that cannot be written or whose frame never comes fails the run; no summary
// claims success, and no empty file is left where the picture should be.
TEST(Program, ScreenshotsThatAreNotWrittenFailTheRun) {
    TempDir dir;
    RunResult late = run(dir, "--headless --frames 30 --screenshot 20:early.png --screenshot 60:late.png --summary");
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_NE(late.err.find("--screenshot 60:late.png was not taken: the run ended at frame 30"), std::string::npos)
        << late.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "early.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "late.png"));
    EXPECT_EQ(summaryOf(late), "");
}

// The advertising placeholder at the top centre, and what --no-ads leaves there.
TEST(Program, NoAdsHidesTheBannerPlaceholder) {
    TempDir dir;
    writeFile(dir / "tap.txt", "1 down 0 640 400\n2 up 0 640 400\n");
    ASSERT_EQ(run(dir, "--headless --start runner --frames 120 --input tap.txt --screenshot 120:ads.png").exitCode, 0);
    ASSERT_EQ(
        run(dir, "--headless --start runner --frames 120 --input tap.txt --no-ads --screenshot 120:none.png").exitCode,
        0);
    engine::Image ads = engine::Image::loadFile(dir / "ads.png");
    engine::Image none = engine::Image::loadFile(dir / "none.png");
    // Inside the placeholder, left of its text: the placeholder's pale ground.
    engine::Color4B a = ads.pixel(490, 30), n = none.pixel(490, 30);
    // The three channels add up to 765 at most, so a sum above 600 means an average above 200 in
    // each.
    EXPECT_GT(a.r + a.g + a.b, 600) << "pale placeholder";
    EXPECT_GT(std::abs(a.r - n.r) + std::abs(a.g - n.g) + std::abs(a.b - n.b), 100) << "the jungle shows instead";
    // Far from the banner both pictures agree.
    engine::Color4B fa = ads.pixel(100, 652), fn = none.pixel(100, 652);
    // Row 652 is design height 720 - 68, so this point is the middle of the jump button, which
    // --no-ads must leave as it was.
    EXPECT_LE(std::abs(fa.g - fn.g), 2);
}

TEST(Program, AssetsFolderIsTheOneGiven) {
    TempDir dir;
    // The folder exists but is empty, so the failure comes from a file missing in it and not from
    // a bad folder name.
    std::filesystem::create_directories(dir / "empty-assets");
    RunResult bad = run(dir, "--headless --frames 5 --assets empty-assets");
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.err.find("empty-assets"), std::string::npos) << "names the missing file: " << bad.err;
    RunResult good = run(dir, std::string("--headless --frames 5 --summary --assets '") + KAVAROO_ASSETS_DIR + "'");
    EXPECT_EQ(good.exitCode, 0) << good.err;
}

TEST(Program, WithoutADisplayTheWindowedProgramSaysSoAndExitsTwo) {
    TempDir dir;
    // Both display variables are removed for this one process, so the test also holds on a machine
    // with a desktop. SDL_VIDEODRIVER goes too, since a dummy driver set there would let SDL start
    // without a display.
    RunResult r = run(dir, "--frames 30 --summary", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("no display; use --headless"), std::string::npos) << r.err;
    EXPECT_EQ(summaryOf(r), "") << "nothing ran";
}

TEST(Program, TheSeedComesFromTheClockAndTheLoggedSeedRepeatsTheRun) {
    TempDir dir;
    // Reads the seed from the log on standard error and gives "none" when there is no such line.
    // The checks below rule that value out first, so two missing seeds are not taken for a repeat.
    auto seedOf = [](const RunResult& r) {
        std::smatch m;
        return std::regex_search(r.err, m, std::regex(R"(seed: (\d+))")) ? m[1].str() : std::string("none");
    };
    const std::string args = "--headless --frames 600 --summary --log --input '" + kDemo + "'";
    RunResult first = run(dir, args);
    // Shares the first run's folder, which does no harm because only its seed is compared, not its
    // totals.
    RunResult second = run(dir, args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_NE(seedOf(first), "none") << first.err;
    EXPECT_NE(seedOf(first), seedOf(second)) << "two launches, two seeds";
    TempDir fresh;  // the stored totals as the first run found them: none
    // By now the first folder holds coins from two runs; only a fresh one gives the logged seed
    // the same starting totals, so that the whole summary can match.
    RunResult again = run(fresh, args + " --seed " + seedOf(first));
    EXPECT_EQ(seedOf(again), seedOf(first));
    EXPECT_EQ(summaryOf(again), summaryOf(first));
}

TEST(Program, LogNamesTheRendererTheSoundAndEveryChunkMap) {
    TempDir dir;
    RunResult r = run(dir, "--headless --frames 1300 --seed 4 --log --start runner --input '" + kDemo + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("renderer: software, no window, no audio device"), std::string::npos) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex(R"(map: platform[1-4]\.tmx loaded, 600 x 12 tiles)"))) << r.err;
}

// On a 20:9 phone the whole design area shows, 1.5 pixels a unit between margins of 240
// pixels: every control is wholly on the picture, drawn as on a 16:9 screen, and the margins
// show the world going on (the jungle, the ground), not a band. At frame 150 of the demo run
// the tap screen's veil lies over everything; at frame 330 the hero runs.
TEST(Program, AHeadlessScreenOfAnotherShapeShowsEveryControlAndTheWorldInItsMargins) {
    TempDir wideDir, dir;  // each with stored totals of its own: the counters start alike
    const std::string shots = " --screenshot 150:veiled.png --screenshot 330:running.png";
    const std::string args = "--headless --frames 330 --start runner --seed 2 --input '" + kDemo + "'";
    ASSERT_EQ(run(wideDir, args + shots).exitCode, 0);
    RunResult r = run(dir, args + " --screen 2400x1080" + shots);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    struct Control {
        const char* name;
        float left, bottom, width, height;  // design units
    };
    const Control controls[] = {
        {"jump button", 40, 8, 120, 120},       {"duck button", 210, 8, 120, 120},
        {"pedal", 1100, 3, 130, 130},           {"berry counter", 10, 618, 220, 64},
        {"distance counter", 10, 518, 220, 64}, {"replay button", 1100, 590, 100, 100},
    };
    for (const char* name : {"veiled.png", "running.png"}) {
        SCOPED_TRACE(name);
        engine::Image wide = engine::Image::loadFile(wideDir / name);
        engine::Image phone = engine::Image::loadFile(dir / name);
        ASSERT_EQ(phone.width, 2400);
        ASSERT_EQ(phone.height, 1080);
        for (const Control& c : controls) {
            // A grid over the control, its edges included: each point on the picture, as on 16:9.
            int far = 0;
            for (int i = 0; i <= 8; ++i) {
                for (int j = 0; j <= 8; ++j) {
                    const float x = c.left + c.width * static_cast<float>(i) / 8.5f + 1;
                    const float y = c.bottom + c.height * static_cast<float>(j) / 8.5f + 1;
                    const int px = static_cast<int>(240 + x * 1.5f), py = static_cast<int>((720 - y) * 1.5f);
                    ASSERT_TRUE(px >= 0 && px < 2400 && py >= 0 && py < 1080) << c.name << " is cut off";
                    const engine::Color4B a = phone.pixel(px, py),
                                          b = wide.pixel(static_cast<int>(x), 719 - static_cast<int>(y));
                    far += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
                }
            }
            // A few points on outlines and glyph edges land on other texels at 1.5 pixels a unit.
            EXPECT_LE(far, 12) << c.name << ": of 81 points, these differ from the 16:9 picture";
        }
        // Lines down the middle of each margin: the world's many colours, no black band.
        for (int x : {120, 2280}) {
            const LineLook look = lookAlong(phone, x, 0, 0, 1, 1080);
            EXPECT_LT(look.black, 20) << "margin at pixel column " << x;
            EXPECT_GE(look.colours, 20u) << "margin at pixel column " << x;
        }
        // The ground goes on into the margins at the height it has beside them.
        for (int x : {120, 2280}) {
            const engine::Color4B margin = phone.pixel(x, 1080 - 30),
                                  inside = phone.pixel(x < 1200 ? 260 : 2140, 1080 - 30);
            EXPECT_LE(std::abs(margin.r - inside.r) + std::abs(margin.g - inside.g) + std::abs(margin.b - inside.b), 90)
                << "ground at pixel column " << x;
        }
    }
}

// Every screen on every shape: no black in the margins, and the ground goes on past the
// design area's edges as it ends at them (the pixel just outside like the one just inside).
TEST(Program, EveryScreenFillsTheMarginsOfEveryShapeWithItsWorld) {
    struct Screen {
        const char* name;
        const char* args;
    };
    const Screen screens[] = {
        {"splash", "--start splash"},
        {"home", "--start home"},
        {"runner", "--start runner"},
        {"result", "--start result --no-ads"},
    };
    struct Shape {
        int w, h;
    };
    for (const Shape shape : {Shape{2400, 1080}, Shape{2048, 1536}, Shape{1080, 2400}}) {
        const float scale = std::min(shape.w / 1280.0f, shape.h / 720.0f);
        const int offX = static_cast<int>((shape.w - 1280 * scale) / 2),
                  offY = static_cast<int>((shape.h - 720 * scale) / 2);
        for (const Screen& screen : screens) {
            SCOPED_TRACE(testing::Message() << screen.name << " at " << shape.w << "x" << shape.h);
            TempDir dir;
            const std::string size = std::to_string(shape.w) + "x" + std::to_string(shape.h);
            RunResult r = run(dir, std::string("--headless --frames 30 --seed 3 ") + screen.args + " --screen " + size +
                                       " --screenshot 30:shot.png");
            ASSERT_EQ(r.exitCode, 0) << r.err;
            engine::Image shot = engine::Image::loadFile(dir / "shot.png");
            ASSERT_EQ(shot.width, shape.w);
            ASSERT_EQ(shot.height, shape.h);
            auto near = [](engine::Color4B a, engine::Color4B b) {
                return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 60;
            };
            if (offY > 0) {
                EXPECT_LT(lookAlong(shot, 0, offY / 2, 1, 0, shape.w).black, shape.w / 50) << "above";
                EXPECT_LT(lookAlong(shot, 0, shape.h - offY / 2, 1, 0, shape.w).black, shape.w / 50) << "below";
                for (int x = 8; x < shape.w; x += shape.w / 16) {
                    const int bottomRow = shape.h - offY - 1;
                    EXPECT_TRUE(near(shot.pixel(x, bottomRow + 2), shot.pixel(x, bottomRow - 1))) << "soil at " << x;
                }
            }
            if (offX > 0) {
                EXPECT_LT(lookAlong(shot, offX / 2, 0, 0, 1, shape.h).black, shape.h / 50) << "left";
                EXPECT_LT(lookAlong(shot, shape.w - offX / 2, 0, 0, 1, shape.h).black, shape.h / 50) << "right";
                const int groundRow = shape.h - offY - static_cast<int>(30 * scale);
                EXPECT_TRUE(near(shot.pixel(offX - 2, groundRow), shot.pixel(offX + 1, groundRow))) << "ground, left";
                EXPECT_TRUE(near(shot.pixel(shape.w - offX + 1, groundRow), shot.pixel(shape.w - offX - 2, groundRow)))
                    << "ground, right";
            }
        }
    }
}

TEST(Program, LogGoesToStandardErrorOnlyWhenAskedFor) {
    TempDir dir;
    writeFile(dir / "tap.txt", "1 down 0 640 400\n2 up 0 640 400\n");
    // The two runs differ only in --log, so the touch line in the second must come from that
    // option.
    RunResult quiet = run(dir, "--headless --start runner --frames 10 --input tap.txt");
    RunResult loud = run(dir, "--headless --start runner --frames 10 --input tap.txt --log");
    ASSERT_EQ(loud.exitCode, 0);
    EXPECT_NE(loud.err.find("touch"), std::string::npos) << "the runner logs the first touch";
    EXPECT_EQ(quiet.err.find("touch"), std::string::npos);
}

}  // namespace
