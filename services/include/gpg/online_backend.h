#pragma once
// Play Games on the leaderboard server: the backend of a program that has a server. The player
// is the server's anonymous player, a submitted score's run goes to the server (which ranks
// only a run it has replayed), unlocked achievements are kept on the server too, and the
// leaderboard is the server's boards. Everything is also kept by a LocalBackend, whose
// achievements screen it shows and whose leaderboard it shows when the server does not answer.
//
// The server is reached through the game's online client (what it is given as `Server`), so
// one player and one queue of runs serve the runs and Play Games alike.

#include <functional>
#include <memory>
#include <string>

#include "gpg/backend.h"
#include "gpg/online_boards.h"

namespace gpg {

class OnlineBackend : public ServiceBackend {
public:
    struct Server {
        // The anonymous player, made on the server the first time: `done(true)` once there is
        // one, `done(false)` when there is none to be had now (the server did not answer).
        std::function<void(std::function<void(bool)> done)> signIn;
        // Keeps an unlocked achievement on the server too.
        std::function<void(const std::string& id)> unlock;
        // A run's score was submitted: the finished run goes to the server.
        std::function<void()> sendRuns;
        // A board's page from the server.
        BoardFetch fetch;
    };
    // The board the leaderboard asks first, to know whether the server answers.
    static constexpr const char* kFirstBoard = "/boards/distance?period=all&limit=10&around=2";

    OnlineBackend(std::shared_ptr<LocalBackend> local, Server server);

    void signIn(AuthDone done) override;
    void signOut(AuthDone done) override;
    void fetchSelf(PlayerDone done) override;
    void unlockAchievement(const std::string& id) override;
    void submitScore(const std::string& leaderboardId, uint64_t score) override;
    void showAchievements(UIDone done) override;
    void showLeaderboard(const std::string& leaderboardId, UIDone done) override;

private:
    std::shared_ptr<LocalBackend> local_;
    Server server_;
};

}  // namespace gpg
