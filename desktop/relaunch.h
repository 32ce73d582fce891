#pragma once
// The home menu's "watch your best run" in the window: the program starts again in its own
// process (exec), as `kavaroo --watch BEST.RUN --back-to-menu` with the player's data folder,
// assets, renderer, screen, ads and log, and at the watch's end (or Escape) once more as
// `kavaroo --start home` with the same. A launch of its own for each is what keeps the watch the
// run itself and the sessions around it replayable: the game keeps some of what a launch
// made for the life of its process (ads, the Play Games service, what was preloaded), which
// is also why a verification replays in a process of its own.

#include <optional>
#include <string>
#include <vector>

namespace desktop {

// The command lines of the two launches, made from the running program's own (`args`: its
// words after the program's name). What the player plays with goes on (the data folder,
// assets, renderer, screen, ads, log, and any option of that kind); what made this launch play
// what it did (a first scene, seed, script, recording, frame limit, screenshots, bot, summary,
// run file) does not.
std::vector<std::string> watchBestRunArgs(const std::vector<std::string>& args, const std::string& bestRun);
std::vector<std::string> backToMenuArgs(const std::vector<std::string>& args);

// The running program's words after its name, which the relaunches start from (main sets them).
void setProgramArgs(std::vector<std::string> args);
// Asked during a frame: the window's loop ends after it, and main starts the program again
// (the watch of `bestRun`, or the home menu) once this launch has written all it keeps.
void askWatchBestRun(const std::string& bestRun);
void askBackToMenu();
// The words of the launch asked for, if one was.
const std::optional<std::vector<std::string>>& askedRelaunch();

// Replaces this process by the program with `args` (after `program`, its argv[0]); returns only
// when that failed, with the reason. With `argsFile` (the hidden option --relaunch-args-to,
// for tests) the words go into that file, one a line, and nothing starts: empty on success.
std::string relaunch(const char* program, const std::vector<std::string>& args, const std::string& argsFile);

}  // namespace desktop
