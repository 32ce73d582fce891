#pragma once
// The --summary line.

#include <string>

namespace shell {

// One JSON line: the frames run, the running scene, the runner's counters, the sound flag, the
// sign-in, the stored best distance and whether the last write of the totals went through.
std::string summaryLine(unsigned long long frames);

}  // namespace shell
