#pragma once
// The two ways the program plays: headless (frames as fast as they run) and in a window.

#include <vector>

#include "activity.h"
#include "engine/input_script.h"
#include "injection.h"
#include "options.h"
#include "summary.h"

namespace desktop {

// Both return the number of frames run.
unsigned long long runHeadless(const shell::Options& options, shell::Activity& activity,
                               const std::vector<engine::ScriptedInput>& script);
unsigned long long runWindowed(const shell::Options& options, shell::Activity& activity,
                               const std::vector<engine::ScriptedInput>& script, const std::vector<Injected>& injected);

// The headless screen: --screen's size, or 1280 x 720.
engine::Size headlessScreen(const shell::Options& options);

// --fairness: the table of every chunk of `assetsDir`; 0 when every chunk is fair, 1 if not.
int printFairness(const std::string& assetsDir);

}  // namespace desktop
