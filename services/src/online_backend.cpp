/*
 * Sends sign-in, unlocks and runs to the server's callbacks, and keeps achievements, scores and
 * the player in the local backend, which takes each change first.
 */
#include "gpg/online_backend.h"

#include "engine/director.h"
#include "services/overlays.h"

namespace gpg {

OnlineBackend::OnlineBackend(std::shared_ptr<LocalBackend> local, Server server)
    : local_(std::move(local)), server_(std::move(server)) {}

void OnlineBackend::signIn(AuthDone done) {
    server_.signIn([done = std::move(done)](bool signedIn) {
        // The notice queues itself for the main thread, so the answer may come on another; `done`
        // runs on the thread that answered.
        if (signedIn) services::showNotice("SIGNED IN ONLINE");
        done(signedIn ? AuthStatus::VALID : AuthStatus::ERROR_NETWORK);
    });
}

void OnlineBackend::signOut(AuthDone done) {
    // The anonymous player is the game's own: signing out only stops showing it as signed in.
    done(AuthStatus::ERROR_NOT_AUTHORIZED);
}

void OnlineBackend::fetchSelf(PlayerDone done) {
    local_->fetchSelf(std::move(done));
}

void OnlineBackend::unlockAchievement(const std::string& id) {
    local_->unlockAchievement(id);
    server_.unlock(id);
}

void OnlineBackend::submitScore(const std::string& leaderboardId, uint64_t score) {
    local_->submitScore(leaderboardId, score);
    // Called even when the local list refused the score as too low, and told neither board nor
    // score.
    server_.sendRuns();
}

void OnlineBackend::showAchievements(UIDone done) {
    local_->showAchievements(std::move(done));
}

void OnlineBackend::showLeaderboard(const std::string& leaderboardId, UIDone done) {
    // The server's boards when it answers, the local ones when it does not.
    auto local = local_;
    // The callbacks hold copies instead of `this`, so a late answer still works after this backend
    // is destroyed.
    BoardFetch fetch = server_.fetch;
    fetch(kFirstBoard, [local, fetch, leaderboardId, done = std::move(done)](std::optional<std::string> json) mutable {
        engine::Director::getInstance()->getScheduler()->runOnMainThread(
            [local, fetch, leaderboardId, answered = json.has_value(), done = std::move(done)]() mutable {
                // Only whether an answer came counts here: its text is dropped, and the online
                // screen fetches its board anew.
                if (answered)
                    showOnlineBoards(fetch, std::move(done));
                else
                    local->showLeaderboard(leaderboardId, std::move(done));
            });
    });
}

}  // namespace gpg
