// The desktop's Play Games backend, called directly (the service thread is tested in
// threading/): its file in the data folder and its screens.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    LocalBackend third(dir.str());
    EXPECT_EQ(third.bestScore(LEADERBOARD_MILES), 4000u);
}

// A replay's backend: what it is told stays in memory, and no file is written anywhere.
TEST(LocalBackendTest, WithoutAFolderItKeepsEverythingInMemory) {
    TempDir dir;
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    {
        LocalBackend memory("");
        memory.unlockAchievement(ACH_MILES_200);
        memory.submitScore(LEADERBOARD_MILES, 250);
        EXPECT_TRUE(memory.isUnlocked(ACH_MILES_200));
        EXPECT_EQ(memory.bestScore(LEADERBOARD_MILES), 250u);
        EXPECT_EQ(memory.filePath(), "");
    }
    std::filesystem::current_path(was);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(LocalBackend("").bestScore(LEADERBOARD_MILES), std::nullopt) << "nothing kept from one to the next";
}

TEST(LocalBackendTest, EachLeaderboardKeepsItsFiveBestScoresHighestFirst) {
    TempDir dir;
    {
        LocalBackend first(dir.str());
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
            out << "# comment\n\nscore LB 77\n" << text;
        }
        services::clearAndroidLog();
        {
            LocalBackend backend(dir.str());
            EXPECT_FALSE(backend.isUnlocked("A1"));
            EXPECT_EQ(backend.bestScore("LB"), std::nullopt);
            ASSERT_EQ(services::androidLogLines().size(), 1u);
            const std::string warning = services::androidLogLines()[0].text;
            EXPECT_EQ(warning.rfind(file + ":", 0), 0u) << warning;
            EXPECT_NE(warning.find("damaged, read as empty"), std::string::npos) << warning;
            EXPECT_TRUE(std::filesystem::exists(file + ".damaged"));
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

TEST(LocalBackendTest, AFileThatCannotBeWrittenIsAWarningAndTheUnlockIsKeptForTheSession) {
    services::clearAndroidLog();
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
        for (const char* id : {"two words", "", "#comment", "a#b", "line\nbreak"}) {
            backend.unlockAchievement(id);
            backend.submitScore(id, 500);
        }
        backend.unlockAchievement(ACH_MILES_200);
    }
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
    engine::Director::getInstance()->reset();
    TempDir dir;
    LocalBackend backend(dir.str());
    backend.signIn([](gpg::AuthStatus) {});
    RecordingCanvas canvas;
    int drawn = 0;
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

        EXPECT_TRUE(services::handleServiceOverlayTouch({640, 360}));
        EXPECT_TRUE(closed.empty());
        // The close button sits in the top-right corner.
        EXPECT_TRUE(services::handleServiceOverlayTouch({1280 - 24 - 32, 720 - 24 - 32}));
        EXPECT_EQ(closed, std::vector<gpg::UIStatus>{gpg::UIStatus::VALID});
        EXPECT_FALSE(services::serviceOverlayCoversScreen());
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
    EXPECT_EQ(first, std::vector<gpg::UIStatus>{gpg::UIStatus::ERROR_CANCELED});
    EXPECT_TRUE(second.empty());
}

TEST(LocalBackendTest, AScreenOpenAtTheEndIsCancelled) {
    TempDir dir;
    std::vector<gpg::UIStatus> closed;
    {
        LocalBackend backend(dir.str());
        backend.showAchievements([&](gpg::UIStatus s) { closed.push_back(s); });
    }
    EXPECT_EQ(closed, std::vector<gpg::UIStatus>{gpg::UIStatus::ERROR_CANCELED});
    EXPECT_FALSE(services::serviceOverlayCoversScreen());
}

}  // namespace
