#pragma once
// What the command line names that can only be checked by trying it: the data folder and the
// screenshot files must be writable, or the run would lose what it was asked to keep.

#include <string>

namespace desktop {

// Why `dir` cannot hold the stored settings and the services' data (it is created when
// missing); empty when it can.
std::string dataDirProblem(const std::string& dir);

// Why `file` cannot be written; empty when it can. Leaves no empty file behind.
std::string writeProblem(const std::string& file);

}  // namespace desktop
