#include "runs/session_recording.h"

#include <filesystem>
#include <stdexcept>

#include "Gameplay.h"
#include "engine/log.h"
#include "engine/user_default.h"
#include "services/overlays.h"

namespace runs {

namespace {
// The session the program records now: one a process.
SessionRecording* current = nullptr;
}  // namespace

SessionRecording::SessionRecording(shell::InputFeed& feed, const shell::Options& options, engine::Size screen)
    : options_(options), recorder_(feed, options, screen) {
    best_ = Gameplay::stored_best();
    if (!engine::UserDefault::inMemory() && !engine::UserDefault::dataDir().empty())
        bestFile_ = (std::filesystem::path(engine::UserDefault::dataDir()) / kBestRunFile).string();
    recorder_.setAfterFrame([this] { afterFrame(); });
    current = this;
}

SessionRecording::~SessionRecording() {
    if (current == this) current = nullptr;
}

std::string SessionRecording::saveForSharing() {
    if (!current) throw std::runtime_error("no run is being played");
    if (current->bestFile_.empty()) throw std::runtime_error("no data folder to keep the run in");
    // Asked in the middle of a frame (a button's touch): the run is whole at its end.
    current->shareAsked_ = true;
    return (std::filesystem::path(engine::UserDefault::dataDir()) / kSharedRunFile).string();
}

void SessionRecording::afterFrame() {
    if (shareAsked_) {
        shareAsked_ = false;
        const std::string file = (std::filesystem::path(engine::UserDefault::dataDir()) / kSharedRunFile).string();
        try {
            std::optional<RunFile> own;
            if (latestRun_) own = latestRun_();
            saveRunFile(file, own ? *own : recorder_.run());
        } catch (const std::exception& e) {
            engine::log("share: %s", e.what());
            services::showNotice("THE RUN IS NOT SAVED FOR SHARING");
        }
    }
    // The best rises in the frame a run's end shows (the result screen stores it as it is
    // made); a run that is a file of its own is whole only once that frame is over, after this
    // look at it, so it is written in the next frame.
    if (bestWaits_) {
        bestWaits_ = false;
        if (std::optional<RunFile> own = latestRun_()) saveBest(*own);
    }
    // The stored best rises only when a run of the player's beats it (a demo stores none).
    const int32_t best = Gameplay::stored_best();
    if (best <= best_ || bestFile_.empty()) return;
    best_ = best;
    if (latestRun_)
        bestWaits_ = true;
    else
        saveBest(recorder_.run());
}

void SessionRecording::saveBest(const RunFile& run) {
    try {
        saveRunFile(bestFile_, run);
        bestProblem_.clear();
    } catch (const std::exception& e) {
        bestProblem_ = e.what();
        engine::log("best run: %s", bestProblem_.c_str());
        services::showNotice("BEST RUN NOT SAVED");
    }
}

void SessionRecording::finish() {
    if (!options_.recordFile.empty() && recorder_.frames() > 0) saveRunFile(options_.recordFile, recorder_.run());
    if (!bestProblem_.empty()) throw std::runtime_error("the best run is not saved: " + bestProblem_);
}

}  // namespace runs
