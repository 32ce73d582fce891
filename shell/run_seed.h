#pragma once
// Each launch plays a fresh level: the seed is the clock's unless the player gave one
// (--seed N, seed=N in the page's address), and either way it can be typed back to play the
// same run again.

#include "options.h"

namespace shell {

// Sets options.seed (from the clock when none was given: it differs from launch to launch and
// has at most nine digits) and seeds the engine's random generator with it.
unsigned long long seedTheRun(Options& options);

}  // namespace shell
