/*
 * Records the session through a recorder on the input feed and checks after each frame whether the
 * stored best has risen. A rise writes the run so far to the data folder at once, while the
 * --record file waits for finish.
 */
#include "session_recording.h"

#include <filesystem>
#include <stdexcept>

#include "Gameplay.h"
#include "engine/log.h"
#include "engine/user_default.h"
#include "services/overlays.h"

namespace desktop {

SessionRecording::SessionRecording(shell::InputFeed& feed, const shell::Options& options, engine::Size screen)
    : options_(options), recorder_(feed, options, screen) {
    best_ = Gameplay::stored_best();
    if (!engine::UserDefault::inMemory() && !engine::UserDefault::dataDir().empty())
        bestFile_ = (std::filesystem::path(engine::UserDefault::dataDir()) / kBestRunFile).string();
    // The callback holds this object's address, so the object must stay where it was built while
    // the recorder can call it.
    recorder_.setAfterFrame([this] { afterFrame(); });
}

void SessionRecording::afterFrame() {
    // The stored best rises only when a run of the player's beats it (a demo stores none).
    const int32_t best = Gameplay::stored_best();
    if (best <= best_ || bestFile_.empty()) return;
    // Raised before the write, so a failed save is not tried again each frame but only at the next
    // higher best.
    best_ = best;
    try {
        runs::saveRunFile(bestFile_, recorder_.run());
        bestProblem_.clear();
    } catch (const std::exception& e) {
        bestProblem_ = e.what();
        engine::log("best run: %s", bestProblem_.c_str());
        services::showNotice("BEST RUN NOT SAVED");
    }
}

void SessionRecording::finish() {
    // Written first, so that an earlier best run failure does not cost the --record file.
    if (!options_.recordFile.empty() && recorder_.frames() > 0) runs::saveRunFile(options_.recordFile, recorder_.run());
    if (!bestProblem_.empty()) throw std::runtime_error("the best run is not saved: " + bestProblem_);
}

}  // namespace desktop
