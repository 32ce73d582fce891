// The desktop's Play Games backend, called directly (the service thread is tested in
// threading/): its file in the data folder and its screens.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "engine/director.h"
#include "gpg/backend.h"
#include "recording_canvas.h"
#include "services/android_log.h"
#include "services/deployment.h"
#include "services/overlays.h"
#include "temp_dir.h"

using gpg::LocalBackend;
using services::test::RecordingCanvas;
using testsupport::TempDir;

namespace {

TEST(LocalBackendTest, UnlocksAndBestScoresSurviveARestart) {
    TempDir dir;
    {
        LocalBackend first(dir.str());
        first.unlockAchievement(ACH_MILES_200);
        first.submitScore(LEADERBOARD_MILES, 250);
        // The best stays at 250, here and after the reload, because a lower score never replaces
        // it.
        first.submitScore(LEADERBOARD_MILES, 120);  // not a best
        EXPECT_EQ(first.bestScore(LEADERBOARD_MILES), 250u);
    }
    LocalBackend second(dir.str());
    EXPECT_TRUE(second.isUnlocked(ACH_MILES_200));
    EXPECT_FALSE(second.isUnlocked(ACH_MILES_1000));
    EXPECT_EQ(second.bestScore(LEADERBOARD_MILES), 250u);
    EXPECT_EQ(second.bestScore("other"), std::nullopt);
    EXPECT_EQ(second.filePath(), (dir.path() / LocalBackend::kFileName).string());

    second.submitScore(LEADERBOARD_MILES, 4000);
    // The second backend is still alive here, so 4000 can only be found if submitScore writes the
    // file at once rather than in the destructor.
    LocalBackend third(dir.str());
    EXPECT_EQ(third.bestScore(LEADERBOARD_MILES), 4000u);
}

// A replay's backend: what it is told stays in memory, and no file is written anywhere.
TEST(LocalBackendTest, WithoutAFolderItKeepsEverythingInMemory) {
    TempDir dir;
    const std::filesystem::path was = std::filesystem::current_path();
    // Working inside the empty folder makes a stray relative path visible: a file written under a
    // bare name would land here and fail the is_empty check below.
    std::filesystem::current_path(dir.path());
    {
        LocalBackend memory("");
        memory.unlockAchievement(ACH_MILES_200);
        memory.submitScore(LEADERBOARD_MILES, 250);
        EXPECT_TRUE(memory.isUnlocked(ACH_MILES_200));
        EXPECT_EQ(memory.bestScore(LEADERBOARD_MILES), 250u);
        EXPECT_EQ(memory.filePath(), "");
    }
    // The old working directory comes back before the checks, so later tests and the removal of
    // the folder don't run from inside it.
    std::filesystem::current_path(was);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(LocalBackend("").bestScore(LEADERBOARD_MILES), std::nullopt) << "nothing kept from one to the next";
}

// What the screens list: the best runs with the days they were run (kept in the file, which
// older versions wrote without days), and the achievements as the game names them, each with
// its progress where the screen knows it.
TEST(LocalBackendTest, ScreensListTheBestRunsWithTheirDaysAndEachAchievementsProgress) {
    TempDir dir;
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the backend reads the file. One score has a day and the other has none; both
        // forms must load.
        std::ofstream(dir.path() / LocalBackend::kFileName)
            << "score " << LEADERBOARD_MILES << " 104 2027-01-05\nscore " << LEADERBOARD_MILES << " 90\n"
            << "achievement " << ACH_RABBITS_150 << "\n";
    }
    LocalBackend backend(dir.str());
    // The game tells the progress it knows of (here: the distance ones).
    gpg::setAchievementProgress([](const std::string& id) -> std::optional<gpg::AchievementProgress> {
        // The progress shown depends on the unlock first: 104 of 200 is listed as it is, while an
        // achievement without progress reads TO DO.
        if (id == ACH_MILES_200) return gpg::AchievementProgress{104, 200, "MILES"};
        // Progress beyond the goal is cut to it, so 1500 of 1000 shows as 1000 / 1000. It doesn't
        // become DONE, since only an unlock does that.
        if (id == ACH_MILES_1000) return gpg::AchievementProgress{1500, 1000, "MILES"};  // not unlocked yet
        // The file already unlocks this one, so the screen says DONE and the 12 / 150 is not
        // shown.
        if (id == ACH_RABBITS_150) return gpg::AchievementProgress{12, 150, "RABBITS"};
        return std::nullopt;
    });
    backend.showLeaderboard(LEADERBOARD_MILES, {});
    EXPECT_EQ(backend.screenLines(),
              (std::vector<std::string>{"BEST RUNS", "1.  104 MILES  5 JAN 2027", "2.  90 MILES"}));
    backend.showAchievements({});
    EXPECT_EQ(
        backend.screenLines(),
        (std::vector<std::string>{"ACHIEVEMENTS", "RUN 200 MILES  104 / 200 MILES", "RUN 1000 MILES  1000 / 1000 MILES",
                                  "RUN 3000 MILES  TO DO", "STOMP 150 RABBITS  DONE", "COLLECT 5000 BERRIES  TO DO"}));

    // A new best carries today's date, on the screen and in the file.
    backend.submitScore(LEADERBOARD_MILES, 250);
    backend.showLeaderboard(LEADERBOARD_MILES, {});
    const std::vector<std::string> lines = backend.screenLines();
    // The heading and three runs: 250 goes in above 104 and 90.
    ASSERT_EQ(lines.size(), 4u);
    // The day is that of the test run, so only its shape can be checked: a day without a leading
    // zero, a month of three capitals and a year.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(1\.  250 MILES  [1-3]?[0-9] [A-Z]{3} 20[0-9]{2})")))
        << lines[1];
    std::ifstream in(dir.path() / LocalBackend::kFileName);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(
        std::regex_search(text, std::regex(std::string("score ") + LEADERBOARD_MILES + R"( 250 20\d\d-\d\d-\d\d)")))
        << text;
    backend.unlockAchievement(ACH_MILES_200);
    backend.showAchievements({});
    EXPECT_EQ(backend.screenLines()[1], "RUN 200 MILES  DONE");
    // Key 6 closes the open screen. The progress function is set for the whole process, so it is
    // cleared too, or later tests would list this one's numbers.
    services::handleServiceOverlayKey(6);
    gpg::setAchievementProgress({});

    TempDir none;
    LocalBackend empty(none.str());
    empty.showLeaderboard(LEADERBOARD_MILES, {});
    EXPECT_EQ(empty.screenLines(), (std::vector<std::string>{"BEST RUNS", "NO RUN ON THE BOARD YET: RUN 100 MILES"}));
    services::handleServiceOverlayKey(6);
}

TEST(LocalBackendTest, EachLeaderboardKeepsItsFiveBestScoresHighestFirst) {
    TempDir dir;
    {
        LocalBackend first(dir.str());
        // Eight scores go in out of order, with 120 twice. Sorted, they run 18446744073709551615,
        // 4000, 300, 250, 120, 120, 100, 90, and the first five stay. The largest is the top value
        // of 64 bits, so it must pass through the file's text without being narrowed or rounded.
        for (uint64_t score : {300ull, 120ull, 4000ull, 120ull, 250ull, 90ull, 18446744073709551615ull, 100ull}) {
            first.submitScore(LEADERBOARD_MILES, score);
        }
        first.submitScore("other", 7);
        EXPECT_EQ(first.bestScores(LEADERBOARD_MILES),
                  (std::vector<uint64_t>{18446744073709551615ull, 4000, 300, 250, 120}));
    }
    LocalBackend second(dir.str());
    EXPECT_EQ(second.bestScores(LEADERBOARD_MILES),
              (std::vector<uint64_t>{18446744073709551615ull, 4000, 300, 250, 120}));
    EXPECT_EQ(second.bestScores("other"), std::vector<uint64_t>{7});
    EXPECT_TRUE(second.bestScores("none").empty());
}

TEST(LocalBackendTest, ADamagedFileReadsAsEmptyWithOneWarningAndIsKeptAside) {
    // Each text breaks one rule of the format: a score that is no number, an unknown word, a field
    // too many, a second field that is no day, a negative score, a score beyond 64 bits, and a
    // missing identifier.
    const char* damaged[] = {
        "achievement A1\nscore LB notanumber\n",
        "achievement A1\nbogus line\n",
        "achievement A1 extra\n",
        "score LB 12 13\n",
        "score LB -5\n",
        "score LB 99999999999999999999999\n",
        "achievement\n",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        TempDir dir;
        const std::string file = (dir.path() / LocalBackend::kFileName).string();
        {
            std::ofstream out(file);
            // The lines in front are all valid, a comment, a blank line and a score. That LB has
            // no best score afterwards shows that one bad line discards the whole file, not just
            // itself.
            out << "# comment\n\nscore LB 77\n" << text;
        }
        services::clearAndroidLog();
        {
            LocalBackend backend(dir.str());
            EXPECT_FALSE(backend.isUnlocked("A1"));
            EXPECT_EQ(backend.bestScore("LB"), std::nullopt);
            ASSERT_EQ(services::androidLogLines().size(), 1u);
            const std::string warning = services::androidLogLines()[0].text;
            // rfind with position 0 can match only at the start, so this tests that the warning
            // begins with the file's path and a colon.
            EXPECT_EQ(warning.rfind(file + ":", 0), 0u) << warning;
            EXPECT_NE(warning.find("damaged, read as empty"), std::string::npos) << warning;
            EXPECT_TRUE(std::filesystem::exists(file + ".damaged"));
            // The damaged file is moved, not copied, which leaves its name free for the unlock
            // below to write a new one.
            EXPECT_FALSE(std::filesystem::exists(file));
            backend.unlockAchievement(ACH_MILES_200);
        }
        // The next write starts a new file.
        services::clearAndroidLog();
        LocalBackend again(dir.str());
        EXPECT_TRUE(again.isUnlocked(ACH_MILES_200));
        EXPECT_TRUE(services::androidLogLines().empty());
    }
}

// Whatever takes the file's place is read at once with one warning naming the file: a file
// larger than any the game writes is damaged and kept aside; a folder, a pipe with no writer
// and an endless device are left where they are.
TEST(LocalBackendTest, WhatIsNotTheGamesFileReadsAsEmptyWithOneWarningNamingIt) {
    namespace fs = std::filesystem;
    // One thing that can stand where the file should be. An empty reason means that no warning is
    // expected; otherwise the warning must start with the path followed by the reason.
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
        const char* reason;
        bool keptAside;
    };
    // The pipe and the device would hang a careless reader: a plain open of a pipe for reading
    // waits for a writer, and /dev/zero never ends. The load must therefore not wait on opening
    // and must stop reading at the limit of 1048576 bytes.
    const Case cases[] = {
        {"folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, "cannot read (is a folder", false},
        {"pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "", false},
        {"endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         "cannot read (larger than 1048576 bytes", false},
        {"too large",
         [](const fs::path& f) {
             std::ofstream out(f);
             // The text is valid, an achievement and one long comment, so only its size can make
             // it damaged: 15 + 1048577 bytes against a limit of 1048576.
             out << "achievement A1\n" << std::string((1u << 20) + 1, '#');
         },
         "damaged, read as empty (larger than 1048576 bytes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / LocalBackend::kFileName;
        c.make(file);
        services::clearAndroidLog();
        LocalBackend backend(dir.str());
        EXPECT_FALSE(backend.isUnlocked("A1"));
        const std::vector<services::AndroidLogLine> lines = services::androidLogLines();
        if (*c.reason == 0) {  // a pipe nobody writes to is an empty file
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text.rfind(file.string() + ": " + c.reason, 0), 0u) << lines[0].text;
        EXPECT_EQ(fs::exists(fs::path(file.string() + ".damaged")), c.keptAside);
    }
}

TEST(LocalBackendTest, AFileThatCannotBeWrittenIsAWarningAndTheUnlockIsKeptForTheSession) {
    services::clearAndroidLog();
    // Nothing can be created under /proc, not even by root, so the write fails whoever runs the
    // test. Loading from the missing folder must log nothing, as the single warning counted below
    // is the one from the unlock.
    LocalBackend backend("/proc/no-such-dir");
    backend.unlockAchievement(ACH_MILES_200);
    EXPECT_TRUE(backend.isUnlocked(ACH_MILES_200));
    ASSERT_EQ(services::androidLogLines().size(), 1u);
    const std::string warning = services::androidLogLines()[0].text;
    EXPECT_EQ(warning.rfind("cannot write /proc/no-such-dir/playgames.txt (", 0), 0u) << warning;
}

TEST(LocalBackendTest, IdentifiersThatTheFileCannotHoldAreNotKept) {
    TempDir dir;
    {
        LocalBackend backend(dir.str());
        // The file holds one entry to a line with its fields parted by spaces, and # starts a
        // comment. Each of these would read back as something else or damage the file: "two words"
        // would give a field too many, and "" none.
        for (const char* id : {"two words", "", "#comment", "a#b", "line\nbreak"}) {
            backend.unlockAchievement(id);
            backend.submitScore(id, 500);
        }
        backend.unlockAchievement(ACH_MILES_200);
    }
    // Clearing here leaves only what the reload logs. An empty log then shows that none of the
    // refused identifiers reached the file.
    services::clearAndroidLog();
    LocalBackend again(dir.str());
    EXPECT_TRUE(again.isUnlocked(ACH_MILES_200));
    EXPECT_FALSE(again.isUnlocked("two words"));
    EXPECT_TRUE(services::androidLogLines().empty());
}

TEST(LocalBackendTest, LocalPlayerSignsInAtOnce) {
    TempDir dir;
    LocalBackend backend(dir.str(), "Kim");
    std::vector<gpg::AuthStatus> statuses;
    backend.signIn([&](gpg::AuthStatus s) { statuses.push_back(s); });
    backend.signOut([&](gpg::AuthStatus s) { statuses.push_back(s); });
    // Both callbacks have run by the time signIn and signOut return, so the test needs no waiting.
    // A sign-out reports ERROR_NOT_AUTHORIZED, the state it leaves the player in.
    EXPECT_EQ(statuses, (std::vector<gpg::AuthStatus>{gpg::AuthStatus::VALID, gpg::AuthStatus::ERROR_NOT_AUTHORIZED}));
    gpg::Player player;
    backend.fetchSelf([&](gpg::ResponseStatus s, gpg::Player p) {
        EXPECT_EQ(s, gpg::ResponseStatus::VALID);
        player = p;
    });
    EXPECT_EQ(player.Id(), LocalBackend::kPlayerId);
    EXPECT_EQ(player.Name(), "Kim");
}

TEST(LocalBackendTest, SignInNoticeShowsForThreeSecondsOfFrames) {
    // The director is one object shared by all tests, so it is reset before the frames are counted
    // and again at the end.
    engine::Director::getInstance()->reset();
    TempDir dir;
    LocalBackend backend(dir.str());
    backend.signIn([](gpg::AuthStatus) {});
    RecordingCanvas canvas;
    int drawn = 0;
    // Time is counted in turns of the main loop, not by the clock: 3 seconds at 60 frames each
    // make 180, and the last 20 of the 200 frames must draw nothing.
    for (int frame = 0; frame < 200; ++frame) {
        engine::Director::getInstance()->mainLoop();
        canvas.clear();
        services::drawServiceOverlays(canvas);
        drawn += canvas.quads().empty() ? 0 : 1;
    }
    EXPECT_EQ(drawn, 180);
    engine::Director::getInstance()->reset();
}

TEST(LocalBackendTest, ScreensCoverTheGameUntilTheirCloseButtonIsTapped) {
    struct Case {
        const char* name;
        // The callback parameter of the lambdas below is auto, which lets all three ways of
        // opening a screen fit this one type.
        std::function<void(LocalBackend&, gpg::ServiceBackend::UIDone)> open;
    };
    const Case cases[] = {
        {"achievements", [](LocalBackend& b, auto done) { b.showAchievements(std::move(done)); }},
        {"one leaderboard", [](LocalBackend& b, auto done) { b.showLeaderboard(LEADERBOARD_MILES, std::move(done)); }},
        {"all leaderboards", [](LocalBackend& b, auto done) { b.showLeaderboard("", std::move(done)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        LocalBackend backend(dir.str());
        backend.unlockAchievement(ACH_RABBITS_150);
        backend.submitScore(LEADERBOARD_MILES, 321);
        std::vector<gpg::UIStatus> closed;
        c.open(backend, [&](gpg::UIStatus s) { closed.push_back(s); });
        EXPECT_TRUE(services::serviceOverlayCoversScreen());

        RecordingCanvas canvas;
        services::drawServiceOverlays(canvas);
        EXPECT_EQ(canvas.bounds(), engine::Rect(0, 0, 1280, 720));

        // A touch in the middle is taken, so that it doesn't reach the game beneath, but it leaves
        // the screen open.
        EXPECT_TRUE(services::handleServiceOverlayTouch({640, 360}));
        EXPECT_TRUE(closed.empty());
        // The close button sits in the top-right corner.
        EXPECT_TRUE(services::handleServiceOverlayTouch({1280 - 24 - 32, 720 - 24 - 32}));
        EXPECT_EQ(closed, std::vector<gpg::UIStatus>{gpg::UIStatus::VALID});
        EXPECT_FALSE(services::serviceOverlayCoversScreen());
        // The same touch as before is now refused, which is how the game gets its input back.
        EXPECT_FALSE(services::handleServiceOverlayTouch({640, 360}));
    }
}

TEST(LocalBackendTest, TheBackKeyClosesAScreenAsItsCloseButtonDoes) {
    for (bool leaderboard : {false, true}) {
        SCOPED_TRACE(leaderboard ? "leaderboard" : "achievements");
        TempDir dir;
        LocalBackend backend(dir.str());
        std::vector<gpg::UIStatus> closed;
        auto done = [&](gpg::UIStatus s) { closed.push_back(s); };
        if (leaderboard)
            backend.showLeaderboard(LEADERBOARD_MILES, done);
        else
            backend.showAchievements(done);
        // A key that isn't handled returns false and leaves both the screen and its callback
        // alone.
        EXPECT_FALSE(services::handleServiceOverlayKey(59));  // only the back key
        EXPECT_TRUE(closed.empty());
        EXPECT_TRUE(services::handleServiceOverlayKey(6));
        EXPECT_EQ(closed, std::vector<gpg::UIStatus>{gpg::UIStatus::VALID});
        EXPECT_FALSE(services::serviceOverlayCoversScreen());
        EXPECT_FALSE(services::handleServiceOverlayKey(6));  // the next one is the game's
    }
}

TEST(LocalBackendTest, ASecondScreenReplacesTheFirst) {
    TempDir dir;
    std::vector<gpg::UIStatus> first, second;  // outlive the backend, which cancels the open screen
    LocalBackend backend(dir.str());
    backend.showAchievements([&](gpg::UIStatus s) { first.push_back(s); });
    backend.showLeaderboard(LEADERBOARD_MILES, [&](gpg::UIStatus s) { second.push_back(s); });
    // Just one screen can be open, so opening the leaderboard ends the first with ERROR_CANCELED
    // during that call. Its callback runs once and the new one's not yet.
    EXPECT_EQ(first, std::vector<gpg::UIStatus>{gpg::UIStatus::ERROR_CANCELED});
    EXPECT_TRUE(second.empty());
}

TEST(LocalBackendTest, AScreenOpenAtTheEndIsCancelled) {
    TempDir dir;
    // Declared outside the inner block because the backend's destructor still calls the callback,
    // which writes here.
    std::vector<gpg::UIStatus> closed;
    {
        LocalBackend backend(dir.str());
        backend.showAchievements([&](gpg::UIStatus s) { closed.push_back(s); });
    }
    EXPECT_EQ(closed, std::vector<gpg::UIStatus>{gpg::UIStatus::ERROR_CANCELED});
    // The overlay state belongs to the process and not to the backend, so the destructor must also
    // take the screen down, or it would go on covering the game.
    EXPECT_FALSE(services::serviceOverlayCoversScreen());
}

}  // namespace
