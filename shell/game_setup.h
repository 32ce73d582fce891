#pragma once
// What every program of the game sets up before it launches it, the desktop's and the page's
// alike, in two steps: what anything that runs the game needs (a replay too), and then what a
// player's launch adds to it.

#include <string>

#include "options.h"

namespace shell {

// The log lines, the engine's and the Android log's, echoed to standard error with --log (the
// page's console), and the assets read from `assetsDir`.
void setUpLogAndAssets(const Options& options, const std::string& assetsDir);

// A player's launch: the stored settings kept in `dataDir`, the run's seed (the clock's unless
// one was given, see run_seed.h) logged with how to play it again, `seedOption` followed by the
// number ("--seed " on the command line, "seed=" in the page's address), and the advertising
// placeholders shown unless --no-ads.
void setUpPlayersLaunch(Options& options, const std::string& dataDir, const char* seedOption);

}  // namespace shell
