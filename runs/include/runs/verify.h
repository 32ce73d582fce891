#pragma once
// Verifying a run: the run file played again headless, with no saving and no sound, as fast as
// it runs, and compared with what it claims.
//
// The engine is one per process (engine::Director::getInstance()) and the game keeps some of
// what a launch made for the life of its process, so each replay runs in a child process of
// its own (fork), from a process that does not play itself: one verification at a time per
// thread, any number one after another, none of them touching the caller's engine. (On
// WebAssembly, which has no processes, the replay runs in the calling process: one a page.)

#include <cstdint>
#include <string>
#include <string_view>

#include "runs/run_file.h"

namespace runs {

struct VerifyLimits {
    uint64_t maxFrames = kMaxFrames;  // a file claiming more frames is refused unplayed
    double maxCpuSeconds = 30.0;      // the replay stops (Differs) when it has used this much
};

struct Verdict {
    enum Outcome { Holds, Differs, Unreadable };
    Outcome outcome = Unreadable;
    // Why it differs or does not read (empty when it holds): "frame 1260: the game's state
    // differs from the run's",
    // "the claimed miles 48914 are 48913 in the replay", "rules version 2, this build plays 1".
    std::string reason;
    uint64_t firstDifferingFrame = 0;  // 0 when no frame's digest differs
    Summary replayed;                  // what the replay ran to (as far as it ran)
    double cpuSeconds = 0;             // the replay's CPU time
    uint64_t peakMemoryBytes = 0;      // the replaying process's peak resident memory (0: not known)
    RunFile header;                    // the file as read, without its events and digests
};

// The assets folder the replays load from; by default "assets" beside the working folder, as
// the program's. Set before the first verification.
void setVerifyAssets(const std::string& assetsDir);

// Plays `bytes` again and tells whether the run holds.
Verdict verifyRun(std::string_view bytes, const VerifyLimits& limits = {});

}  // namespace runs
