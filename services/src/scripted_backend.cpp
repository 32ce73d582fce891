/*
 * Plays a games service from a script: each request is logged as text, and those with a callback
 * are answered with the statuses set beforehand. Answers run at once on the calling thread, or
 * queue while held and run on the thread that releases them. One mutex guards the script, the log,
 * the flag and the queue, and it is not held while a callback runs.
 */
#include <string>

#include "gpg/backend.h"

namespace gpg {

void ScriptedBackend::setScript(const Script& script) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_ = script;
}

ScriptedBackend::Script ScriptedBackend::script() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return script_;
}

void ScriptedBackend::hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

// Empties the queue under the lock but sends after unlocking, in order of arrival, because a
// callback may make a new request, which takes the same mutex.
void ScriptedBackend::release() {
    std::vector<std::function<void()>> answers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
        answers.swap(waiting_);
    }
    for (auto& send : answers) send();
}

size_t ScriptedBackend::heldAnswers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.size();
}

std::vector<std::string> ScriptedBackend::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Requests already logged count, so an arrival before the call is not missed; false means the
// timeout passed first.
bool ScriptedBackend::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void ScriptedBackend::clearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

void ScriptedBackend::record(std::string request) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(std::move(request));
    }
    arrived_.notify_all();
}

void ScriptedBackend::answer(std::function<void()> send) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (held_) {
            waiting_.push_back(std::move(send));
            return;
        }
    }
    send();
}

void ScriptedBackend::signIn(AuthDone done) {
    record("signIn");
    // Read when the request is made, so a script set later does not change an answer being held.
    AuthStatus status = script().signInStatus;
    answer([done = std::move(done), status] { done(status); });
}

void ScriptedBackend::signOut(AuthDone done) {
    record("signOut");
    AuthStatus status = script().signOutStatus;
    answer([done = std::move(done), status] { done(status); });
}

void ScriptedBackend::fetchSelf(PlayerDone done) {
    record("fetchSelf");
    // One copy serves both, so status and player come from the same script; a failed fetch answers
    // with an empty Player.
    Script s = script();
    Player player = IsSuccess(s.fetchStatus) ? s.player : Player{};
    answer([done = std::move(done), status = s.fetchStatus, player] { done(status, player); });
}

void ScriptedBackend::unlockAchievement(const std::string& id) {
    record("unlock " + id);
}

void ScriptedBackend::submitScore(const std::string& leaderboardId, uint64_t score) {
    record("submit " + leaderboardId + " " + std::to_string(score));
}

void ScriptedBackend::showAchievements(UIDone done) {
    record("showAchievements");
    UIStatus status = script().uiStatus;
    answer([done = std::move(done), status] { done(status); });
}

void ScriptedBackend::showLeaderboard(const std::string& leaderboardId, UIDone done) {
    record("showLeaderboard " + leaderboardId);
    UIStatus status = script().uiStatus;
    answer([done = std::move(done), status] { done(status); });
}

}  // namespace gpg
