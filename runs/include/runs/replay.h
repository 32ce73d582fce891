#pragma once
// A run file played again: the engine and the game set up afresh as a launch of the program
// with the run's seed, first scene, screen and stored totals, and the run's events fed by
// frame. The stored settings stay in memory (nothing is saved). Verifying and watching both
// play a run through it; one replay at a time in a process (the engine is one per process),
// and the next may follow the last.

#include <cstdint>
#include <memory>

#include "activity.h"
#include "input_feed.h"
#include "options.h"
#include "runs/run_file.h"

namespace runs {

class Replay {
public:
    // Launches the game for `run` (which must outlive the replay), before its frame 1.
    explicit Replay(const RunFile& run);
    // Ends every scene and the activity, so the next replay starts from nothing of this one.
    ~Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // Runs the next frame; false when the game ended or stopped before it.
    bool step();
    // Frames run so far.
    uint64_t frame() const;
    bool finished() const { return frame() >= run_.claimed.frames; }
    const RunFile& run() const { return run_; }
    shell::Activity& activity() { return *activity_; }

private:
    const RunFile& run_;
    shell::Options options_;
    std::unique_ptr<shell::Activity> activity_;
    std::unique_ptr<shell::InputFeed> feed_;
};

}  // namespace runs
