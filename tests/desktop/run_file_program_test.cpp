// Run files through the program: --record writes one, --verify tells whether it holds with
// its exit code and reason, and the data folder keeps the best run as one.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "engine/texture.h"
#include "program_runner.h"
#include "runs/run_file.h"

using namespace desktoptest;
namespace fs = std::filesystem;

namespace {

// The pedal held from the end of the intro until the runner meets what ends the run.
const char* kRunIntoTheFirstHazard = "1 down 9 640 400\n2 up 9 640 400\n50 down 0 1100 100\n";

// Loads the run, lets the caller change it and saves it over the same path. Going through the run
// file's own reader and writer keeps the result readable, so a later refusal is about what the run
// says and not about its format.
void rewrite(const fs::path& file, const std::function<void(runs::RunFile&)>& change) {
    runs::RunFile run = runs::loadRunFile(file.string());
    change(run);
    runs::saveRunFile(file.string(), run);
}

}  // namespace

// Records 900 frames, replays them from another folder, then tries files that must be refused. The
// exit code tells the outcomes apart: 0 when the run holds, 1 when the replay disagrees with the
// file, 2 when the file cannot be read or belongs to other rules.
TEST(RunFileProgram, ARecordedRunVerifiesAndAChangedOneIsRefusedWithItsReason) {
    TempDir dir;
    RunResult played = run(dir, "--headless --seed 7 --frames 900 --summary --input '" +
                                    std::string(KAVAROO_SOURCE_DIR) + "/desktop/demo-run.txt' --record demo.run");
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const int miles = summaryNumber(played, "miles");
    // A run of some length is needed first, since equal miles in the replay would prove little if
    // both were zero.
    ASSERT_GT(miles, 50) << summaryOf(played);

    TempDir elsewhere;  // no data folder of the run's: the file carries what the replay needs
    RunResult verified = run(elsewhere, "--verify '" + (dir / "demo.run") + "' --summary");
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_EQ(summaryNumber(verified, "miles"), miles) << verified.out;
    EXPECT_EQ(summaryNumber(verified, "frames"), 900) << verified.out;
    EXPECT_NE(verified.out.find("\"verdict\":\"holds\""), std::string::npos) << verified.out;
    EXPECT_FALSE(fs::exists(elsewhere / "data")) << "a replay saves nothing";

    struct Case {
        const char* name;
        std::function<void(runs::RunFile&)> change;
        int exitCode;
        std::string reason;
    };
    // The first case changes only the claim: if the replay gives 60 miles, the file says 61 and
    // the reason names both numbers. The second leaves the claims alone and moves an input event
    // by 300, so it is the game's state that gives it away. The third expects exit code 2 instead
    // of 1.
    const Case cases[] = {
        {"a mile more", [](runs::RunFile& r) { ++r.claimed.miles; }, 1,
         "the claimed miles " + std::to_string(miles + 1) + " are " + std::to_string(miles) + " in the replay"},
        {"the last event moved", [](runs::RunFile& r) { r.events.back().event.position.y += 300; }, 1,
         ": the game's state differs from the run's"},
        {"another rules version", [](runs::RunFile& r) { r.rulesVersion = runs::kRulesVersion + 1; }, 2,
         "rules version " + std::to_string(runs::kRulesVersion + 1) + ", this build plays rules version"},
    };
    for (const Case& c : cases) {
        // Each case starts again from the untouched recording, so changes do not add up. From the
        // second case on the target already exists, and without the overwrite option the copy
        // would throw.
        fs::copy_file(dir / "demo.run", elsewhere / "changed.run", fs::copy_options::overwrite_existing);
        rewrite(elsewhere / "changed.run", c.change);
        RunResult r = run(elsewhere, "--verify changed.run");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
    }
    // A plain input script is readable text but not a run file, and it ends with the same exit
    // code as the missing file below.
    writeFile(elsewhere / "script.run", "1 down 0 640 400\n");
    RunResult script = run(elsewhere, "--verify script.run");
    EXPECT_EQ(script.exitCode, 2);
    EXPECT_NE(script.err.find("script.run does not read: not a run file"), std::string::npos) << script.err;
    RunResult missing = run(elsewhere, "--verify none.run");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("none.run does not read"), std::string::npos) << missing.err;
}

// The verify command is not told about autoplay, so the bot mark in its summary has to come from
// the recorded file.
TEST(RunFileProgram, ABotsRunVerifiesAsTheBots) {
    TempDir dir;
    RunResult played = run(dir, "--headless --start runner --autoplay --seed 3 --frames 1800 --record bot.run");
    ASSERT_EQ(played.exitCode, 0) << played.err;
    RunResult verified = run(dir, "--verify bot.run --summary");
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_NE(verified.out.find("\"bot\":true"), std::string::npos) << verified.out;
    EXPECT_EQ(summaryNumber(verified, "gifts"), 0) << "a demo counts no berries: " << verified.out;
    EXPECT_NE(verified.err.find("played by the bot"), std::string::npos) << verified.err;
}

// All the runs here share one folder, because the second run can only be held against the first
// one's best if it finds the same data.
TEST(RunFileProgram, TheDataFolderKeepsTheBestRunUntilItIsBeaten) {
    TempDir dir;
    writeFile(dir / "die.txt", kRunIntoTheFirstHazard);
    RunResult first = run(dir, "--headless --start runner --seed 7 --frames 900 --summary --input die.txt");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const int best = summaryNumber(first, "best");
    // A best above zero shows that the script really ended the run, without which the checks on
    // the kept file would have nothing to stand on.
    ASSERT_GT(best, 0) << "the run ended and set a best: " << summaryOf(first);
    const fs::path bestRun = dir.path() / "data" / "best.run";
    ASSERT_TRUE(fs::exists(bestRun));
    const runs::RunFile kept = runs::loadRunFile(bestRun.string());
    EXPECT_EQ(kept.claimed.miles, best);
    RunResult verified = run(dir, "--verify '" + bestRun.string() + "'");
    EXPECT_EQ(verified.exitCode, 0) << verified.err;

    // The same run again does not beat the best: the file stays as it was.
    RunResult again = run(dir, "--headless --start runner --seed 7 --frames 900 --input die.txt");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(runs::loadRunFile(bestRun.string()), kept);
    // Watching and verifying never touch it.
    EXPECT_EQ(run(dir, "--verify '" + bestRun.string() + "'").exitCode, 0);
    EXPECT_EQ(runs::loadRunFile(bestRun.string()), kept);
}

TEST(RunFileProgram, ABestRunThatCannotBeWrittenIsTold) {
    TempDir dir;
    writeFile(dir / "die.txt", kRunIntoTheFirstHazard);
    // This must happen before the program starts. The run itself can then play to its end, and
    // only the saving of its best fails, which has to show in the exit code as well as in the
    // message.
    fs::create_directories(dir.path() / "data" / "best.run");  // a folder where the file should be
    RunResult r = run(dir, "--headless --start runner --seed 7 --frames 900 --input die.txt");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the best run is not saved"), std::string::npos) << r.err;
}

// The home menu's share and the result screen's write the session up to that frame as a run
// file in the data folder, and the screen of that frame beside it as a picture.
TEST(RunFileProgram, SharingWritesTheRunSoFarAndItsPicture) {
    struct Case {
        const char* name;
        std::string args, script;
        uint64_t frames;
        const char* scene;
    };
    // The expected frame count is that of the release, not of the press or of the whole session:
    // pressed at 30 and released at 31, the first file claims 31 frames although the program goes
    // on to 120.
    const Case cases[] = {
        {"the home menu's share", "--start home --seed 4 --frames 120", "30 down 0 640 140\n31 up 0 640 140\n", 31,
         "Homepage"},
        {"the result screen's share", "--start runner --seed 7 --frames 900",
         std::string(kRunIntoTheFirstHazard) + "600 down 0 1040 220\n601 up 0 1040 220\n", 601, "resultscreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / "share.txt", c.script);
        RunResult r = run(dir, "--headless " + c.args + " --input share.txt --log");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const fs::path shared = dir.path() / "data" / "shared.run";
        ASSERT_TRUE(fs::exists(shared)) << r.err;
        // The trailing underscore keeps this variable from hiding the function run, which is
        // called again just below.
        const runs::RunFile run_ = runs::loadRunFile(shared.string());
        EXPECT_EQ(run_.claimed.frames, c.frames);
        EXPECT_EQ(run_.claimed.scene, c.scene);
        RunResult verified = run(dir, "--verify '" + shared.string() + "'");
        EXPECT_EQ(verified.exitCode, 0) << verified.err;

        const engine::Image picture = engine::Image::loadFile((dir.path() / "data" / "shared.png").string());
        EXPECT_EQ(picture.width, 1280);
        EXPECT_EQ(picture.height, 720);
        // The frame of the screen the share was pressed on, drawn: not a blank picture.
        std::set<uint32_t> colours;
        // Samples every 40th pixel both ways, 18 rows of 32 or 576 points, and packs each colour
        // into one number so that the set counts distinct ones: 200,100,50 becomes 0xC86432.
        for (int y = 0; y < 720; y += 40)
            for (int x = 0; x < 1280; x += 40) {
                const engine::Color4B p = picture.pixel(x, y);
                colours.insert(uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b);
            }
        EXPECT_GT(colours.size(), 50u);
    }
}

// Each option is tried alone beside --verify. No x.run is ever written here, so the refusal of the
// option has to win over the complaint about the missing file.
TEST(RunFileProgram, VerifyingAndWatchingTakeTheRunAsItIs) {
    TempDir dir;
    for (const char* extra : {"--seed 3", "--start runner", "--input x.txt", "--autoplay", "--frames 10"}) {
        RunResult r = run(dir, std::string("--verify x.run ") + extra);
        EXPECT_EQ(r.exitCode, 2) << extra;
        // The exit code alone would not do, since a file that does not read gives 2 as well; the
        // message tells the two apart.
        EXPECT_NE(r.err.find("--verify plays the run file as it was"), std::string::npos) << extra << ": " << r.err;
    }
}
