#pragma once
// The two ways the program plays: headless (frames as fast as they run) and in a window.

#include <vector>

#include "activity.h"
#include "engine/input_script.h"
#include "injection.h"
#include "options.h"
#include "summary.h"

namespace runs {
struct RunFile;
}

namespace desktop {

// Both return the number of frames run.
unsigned long long runHeadless(const shell::Options& options, shell::Activity& activity,
                               const std::vector<engine::ScriptedInput>& script);
// With `watching`, the window shows that run (its events are the script; options.frames its
// frames) at the pace the player sets (watch_pace.h): no live input reaches the game and
// nothing is recorded; at the run's end its last frame stays until the window closes.
unsigned long long runWindowed(const shell::Options& options, shell::Activity& activity,
                               const std::vector<engine::ScriptedInput>& script, const std::vector<Injected>& injected,
                               const runs::RunFile* watching = nullptr);

// The headless screen: --screen's size, or 1280 x 720.
engine::Size headlessScreen(const shell::Options& options);

// --verify: 0 when the run file holds, 1 when it differs, 2 when it does not read.
int verifyRunFile(const shell::Options& options);

// --fairness: the table of every chunk of `assetsDir`; 0 when every chunk is fair, 1 if not.
int printFairness(const std::string& assetsDir);

}  // namespace desktop
