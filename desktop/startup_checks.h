#pragma once
// What the command line names that can only be checked by trying it: the data folder and the
// screenshot files must be writable, or the run would lose what it was asked to keep; and the
// data folder must be this program's alone.

#include <string>

namespace desktop {

// Why `dir` cannot hold the stored settings and the services' data (it is created when
// missing); empty when it can. It tries by writing a file of its own there, named
// kWriteProbePrefix + PID + a unique end, and removes it.
std::string dataDirProblem(const std::string& dir);
inline constexpr const char* kWriteProbePrefix = ".kavaroo-write-test-";

// Why `file` cannot be written; empty when it can. Leaves no empty file behind. Only a file
// (or a name not there yet) can: a pipe would hang the run until something reads it, and a
// device is not where a picture or a recording is kept.
std::string writeProblem(const std::string& file);

// Takes the data folder for this program: an advisory lock on DIR/kavaroo.lock, held until the
// process ends (the system lets go of it however the process ends, kill -9 included). Two
// programs on one folder would each keep their own totals and the last to write would win.
// Returns an empty string, or why not: "another kavaroo is playing with the data folder DIR"
// (and `heldByAnother` is set), or "cannot lock the data folder DIR: ..." with the reason the
// lock cannot be taken (DIR/kavaroo.lock is a folder, another user's file, a dangling link).
// Either way the program must not play with the folder: unlocked, two programs could.
std::string lockDataDir(const std::string& dir, bool& heldByAnother);

// Removes the temporary files that a program killed in the middle of a write left in `dir`
// (NAME.tmp-PID-N, see engine::replaceWholeFile) or of the write check (dataDirProblem); only
// while holding the folder's lock, when no other program writes there. Returns how many went.
int removeLeftoverTemporaries(const std::string& dir);

}  // namespace desktop
