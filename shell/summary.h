#pragma once
// The --summary line.

#include <string>

namespace shell {

// One JSON line: the frames run, the running scene, the runner's counters, the sound flag and
// the sign-in.
std::string summaryLine(unsigned long long frames);

}  // namespace shell
