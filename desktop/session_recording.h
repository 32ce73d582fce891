#pragma once
// What the program keeps of the session it plays: the --record file, and in the data folder the
// best run (best.run), replaced whenever a run of this session beats the stored best.

#include <memory>
#include <string>

#include "engine/types.h"
#include "input_feed.h"
#include "options.h"
#include "runs/recorder.h"

namespace desktop {

class SessionRecording {
public:
    static constexpr const char* kBestRunFile = "best.run";

    // Attached to `feed` before frame 1; `screen` in pixels.
    SessionRecording(shell::InputFeed& feed, const shell::Options& options, engine::Size screen);
    // Writes the --record file. Throws std::runtime_error naming the file when that or the
    // last best run could not be written.
    void finish();
    // Why the last best run was not written (empty when it was, or none was).
    const std::string& bestRunProblem() const { return bestProblem_; }

private:
    void afterFrame();
    const shell::Options& options_;
    runs::Recorder recorder_;
    int32_t best_ = 0;
    std::string bestFile_;  // empty: no data folder to keep it in
    std::string bestProblem_;
};

}  // namespace desktop
