#pragma once
// What a program (the desktop's, the page) keeps of the session it plays: the --record file,
// and in the data folder the best run (best.run), replaced whenever a run of this session beats
// the stored best, and the run the share button shares (shared.run).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"
#include "input_feed.h"
#include "options.h"
#include "runs/recorder.h"

namespace runs {

class SessionRecording {
public:
    static constexpr const char* kBestRunFile = "best.run";
    static constexpr const char* kSharedRunFile = "shared.run";

    // Attached to `feed` before frame 1; `screen` in pixels.
    SessionRecording(shell::InputFeed& feed, const shell::Options& options, engine::Size screen);
    // Writes the --record file. Throws std::runtime_error naming the file when that or the
    // last best run could not be written.
    void finish();
    // Where the best run comes from when each run is a file of its own (online play, where
    // every run starts on a seed of its own, so the session's file does not replay): the run
    // that ended last, when the stored best rises; nullopt: none.
    void keepBestFrom(std::function<std::optional<RunFile>()> latestRun) { latestRun_ = std::move(latestRun); }
    // Why the last best run was not written (empty when it was, or none was).
    const std::string& bestRunProblem() const { return bestProblem_; }
    ~SessionRecording();

    // The share button's run file: the session up to the end of this frame, written then as
    // shared.run in the data folder (a failed write is logged). Returns its path, or throws
    // std::runtime_error saying why there is none (no session recorded, no data folder).
    static std::string saveForSharing();

private:
    void afterFrame();
    void saveBest(const RunFile& run);
    const shell::Options& options_;
    Recorder recorder_;
    int32_t best_ = 0;
    std::string bestFile_;  // empty: no data folder to keep it in
    std::string bestProblem_;
    bool shareAsked_ = false;
    std::function<std::optional<RunFile>()> latestRun_;
    bool bestWaits_ = false;
};

// --watch: the run file read, and the engine and game set up as the run began (its seed, first
// scene and ads, its stored totals in memory, Play Games in memory: nothing of the player's is
// touched); the options (seed, start, no-ads, frames) and the script take the run's. Throws
// RunFileError with the reason when it cannot be watched (another rules version included).
RunFile prepareWatch(shell::Options& options, std::vector<engine::ScriptedInput>& script);

}  // namespace runs
