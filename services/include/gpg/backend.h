#pragma once
// Where a GameServices object gets its answers. The service calls its backend on the
// service's own thread, one call at a time; a backend answers through the `done` functions,
// at once or later and from any thread, and the service then runs the game's handler on its
// own thread. Two backends come with the stand-in:
//   LocalBackend     the desktop: the local player signs in at once; unlocked achievements
//                    and best scores are kept in a file in the data folder; the achievements
//                    and leaderboard screens are overlays above the game.
//   ScriptedBackend  tests: statuses, delays, failures and the moment of each answer are
//                    chosen by the test; every request is recorded.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gpg/player.h"
#include "gpg/types.h"

namespace gpg {

class ServiceBackend {
public:
    virtual ~ServiceBackend() = default;
    using AuthDone = std::function<void(AuthStatus)>;
    using PlayerDone = std::function<void(ResponseStatus, Player)>;
    using UIDone = std::function<void(UIStatus)>;

    virtual void signIn(AuthDone done) = 0;
    virtual void signOut(AuthDone done) = 0;
    virtual void fetchSelf(PlayerDone done) = 0;
    virtual void unlockAchievement(const std::string& id) = 0;
    virtual void submitScore(const std::string& leaderboardId, uint64_t score) = 0;
    virtual void showAchievements(UIDone done) = 0;
    // An empty id: every leaderboard.
    virtual void showLeaderboard(const std::string& leaderboardId, UIDone done) = 0;
};

// The backend of every GameServices created from now on; null (the start) means a new
// LocalBackend over engine::UserDefault::dataDir() for each service.
void setServiceBackend(std::shared_ptr<ServiceBackend> backend);
std::shared_ptr<ServiceBackend> serviceBackend();

// For runs that must be the same every time (headless): services created from now on answer
// at defined frames. Their thread still runs every request and handler, but only in step 4 of
// each frame (the scheduler's main-thread tasks), while the main thread waits for it to run
// out of work: a request made in frame k is answered, with its handlers and the requests they
// make, in step 4 of frame k (or of k + 1 when asked after that step), and what the handlers
// hand to the main thread runs in step 4 of the next frame. Off by default: the service thread
// then answers as soon as it can.
void setAnswersAtFrames(bool atFrames);

// How far the player is towards an achievement, as the local achievements screen shows it
// ("104 / 200 MILES"): the game knows its totals, the service only the unlocks.
struct AchievementProgress {
    uint64_t done = 0;
    uint64_t goal = 0;
    std::string unit;  // "MILES", "RABBITS", ...
};
// Where the local screens read progress from, on the main thread while they draw; the game
// sets it. Empty (the start), or an empty answer for an id: the screen shows only whether it is
// unlocked.
void setAchievementProgress(std::function<std::optional<AchievementProgress>(const std::string& id)> source);

class LocalBackend : public ServiceBackend {
public:
    static constexpr const char* kFileName = "playgames.txt";
    static constexpr const char* kPlayerId = "local-player";
    // Each leaderboard keeps and lists this many of its best scores.
    static constexpr size_t kListedScores = 5;

    // Reads `dataDir`/playgames.txt and puts its screens into the overlays. A missing file is
    // empty; so is a damaged one (a line that does not read), which is renamed to
    // playgames.txt.damaged with one warning in the Android log. An empty `dataDir` keeps
    // everything in memory (a replay of a run, which saves nothing).
    explicit LocalBackend(std::string dataDir, std::string playerName = "Player");
    ~LocalBackend() override;

    void signIn(AuthDone done) override;
    void signOut(AuthDone done) override;
    void fetchSelf(PlayerDone done) override;
    void unlockAchievement(const std::string& id) override;
    void submitScore(const std::string& leaderboardId, uint64_t score) override;
    void showAchievements(UIDone done) override;
    void showLeaderboard(const std::string& leaderboardId, UIDone done) override;

    bool isUnlocked(const std::string& id) const;
    std::optional<uint64_t> bestScore(const std::string& leaderboardId) const;
    // Highest first, at most kListedScores.
    std::vector<uint64_t> bestScores(const std::string& leaderboardId) const;
    std::string filePath() const;
    // What the open screen lists, a line a row (its title first); empty when none is open.
    std::vector<std::string> screenLines() const;

    struct Screen;

private:
    std::shared_ptr<Screen> screen_;  // state shared with the overlay; guarded inside
};

class ScriptedBackend : public ServiceBackend {
public:
    struct Script {
        AuthStatus signInStatus = AuthStatus::VALID;
        AuthStatus signOutStatus = AuthStatus::ERROR_NOT_AUTHORIZED;
        ResponseStatus fetchStatus = ResponseStatus::VALID;
        Player player{"scripted-player", "Scripted Player"};
        UIStatus uiStatus = UIStatus::VALID;
    };

    void setScript(const Script& script);
    Script script() const;

    // While held, answers wait in arrival order until release() sends them (from the thread
    // that calls release). Lets a test look at the state between a request and its answer.
    void hold();
    void release();
    // Answers waiting now.
    size_t heldAnswers() const;

    // Every request, in order: "signIn", "signOut", "fetchSelf", "unlock ID",
    // "submit ID SCORE", "showAchievements", "showLeaderboard ID".
    std::vector<std::string> requests() const;
    // Blocks until `count` requests have arrived or `timeout` passed; true if they arrived.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();

    void signIn(AuthDone done) override;
    void signOut(AuthDone done) override;
    void fetchSelf(PlayerDone done) override;
    void unlockAchievement(const std::string& id) override;
    void submitScore(const std::string& leaderboardId, uint64_t score) override;
    void showAchievements(UIDone done) override;
    void showLeaderboard(const std::string& leaderboardId, UIDone done) override;

private:
    void record(std::string request);
    void answer(std::function<void()> send);

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    Script script_;
    bool held_ = false;
    std::vector<std::function<void()>> waiting_;
    std::vector<std::string> requests_;
};

}  // namespace gpg
