#pragma once
// A session played headless as the program plays one (launched from a fresh data folder held
// in memory, the input fed by frame, the bot when asked) and recorded as a run file, for
// tests and benchmarks. It plays in a child process, as replays do (runs/verify.h), so the
// caller's engine is not touched.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input_script.h"

namespace runs {

struct HeadlessSession {
    uint64_t seed = 7;
    std::string start = "runner";  // as --start takes it
    uint64_t frames = 600;         // fewer when the game ends first
    std::vector<engine::ScriptedInput> script;
    bool autoplay = false;
    uint64_t takeOverAt = 0;  // with autoplay: a tap of the player's in this frame (0: none)
};

// The run file's bytes; throws std::runtime_error when the session could not be played.
std::string recordHeadless(const HeadlessSession& session);

}  // namespace runs
