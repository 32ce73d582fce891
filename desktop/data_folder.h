#pragma once
// Where the totals are kept when the command line names no --data-dir: the user's data folder
// as the XDG base directory rules place it.

#include <string>

namespace desktop {

struct DataFolder {
    std::string path;     // empty when there is none
    std::string problem;  // why there is none, for the player
};

// $XDG_DATA_HOME/kavaroo when that is an absolute path (a relative one is ignored, as the
// rules say), else HOME/.local/share/kavaroo; without HOME, the home folder of the user's
// account. With no home at all there is no folder: the totals would otherwise land wherever
// the program happened to be started.
DataFolder defaultDataFolder();

}  // namespace desktop
