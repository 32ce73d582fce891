#pragma once
// Records the session a program plays as a run file: set up before the first frame runs, it
// takes what the replay will need (the seed, the first scene, the screen, the stored totals),
// every event the feed delivers, and the scene's digest every kDigestEvery frames.

#include <functional>
#include <string>

#include "engine/types.h"
#include "input_feed.h"
#include "options.h"
#include "runs/run_file.h"

namespace runs {

class Recorder {
public:
    // Attaches to `feed` (which must outlive the recorder) before frame 1 runs; `options` are
    // the program's (seed, first scene, ads), `screen` its screen in pixels.
    Recorder(shell::InputFeed& feed, const shell::Options& options, engine::Size screen);
    // A run that begins in the middle of the session, from the next frame on, as a launch
    // with `header`'s seed, first scene, screen and stored totals would play it: its frames
    // count from 1 there.
    Recorder(shell::InputFeed& feed, RunFile header);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The run from frame 1 to the frame that ran last, claiming the summary as it is now. Null
    // frames (nothing ran yet) give a run of no frames, which cannot be written: check frames().
    RunFile run() const;
    // Frames recorded so far.
    uint64_t frames() const;
    // Called after every frame that ran, once its digest is taken.
    void setAfterFrame(std::function<void()> afterFrame) { afterFrame_ = std::move(afterFrame); }

private:
    void attach();

    shell::InputFeed& feed_;
    RunFile run_;
    uint64_t before_ = 0;  // the session's frames before the run's frame 1
    int watcher_ = 0;
    std::function<void()> afterFrame_;
};

// The summary of the game as it is now (the --summary line's numbers).
Summary currentSummary();
// The stored totals as the data folder holds them now.
StoredTotals currentTotals();

}  // namespace runs
