#pragma once
// Runs the built kavaroo program and gives back its exit code and output.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "engine/input_script.h"
#include "runs/run_file.h"
#include "temp_dir.h"

namespace desktoptest {

struct RunResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

inline std::string program() {
    return std::string(KAVAROO_BINARY_DIR) + "/desktop/kavaroo";
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The events of a run file (--record), one input-script line each, as --input reads them.
inline std::string recordedEvents(const std::filesystem::path& runFile) {
    std::string text;
    for (const engine::ScriptedInput& e : runs::loadRunFile(runFile.string()).events)
        text += engine::formatInputLine(e) + "\n";
    return text;
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

// A folder of its own for each test, removed at the end.
using TempDir = testsupport::TempDir;

// The command line that starts `path`: under the cross build's emulator when there is one.
inline std::string emulated(const std::string& path) {
    const std::string emulator = KAVAROO_EMULATOR;
    return (emulator.empty() ? "" : emulator + " ") + "'" + path + "'";
}

// Runs `programCommand` (a program's path, quoted, after its emulator if any) in `dir` with its
// own data folder there. `prefix` goes before the program (environment settings, xvfb-run);
// `args` after it.
inline RunResult runCommand(const TempDir& dir, const std::string& programCommand, const std::string& args,
                            const std::string& prefix = "") {
    const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    const std::string command = "cd '" + dir.path().string() + "' && SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} " +
                                prefix + " " + programCommand + " --data-dir '" + (dir / "data") + "' " + args + " >'" +
                                out + "' 2>'" + err + "' </dev/null";
    const int status = std::system(command.c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

// Runs the built program (see runCommand).
inline RunResult run(const TempDir& dir, const std::string& args, const std::string& prefix = "") {
    return runCommand(dir, emulated(program()), args, prefix);
}

// The last line of the output that starts with '{' (the --summary line).
inline std::string summaryOf(const RunResult& r) {
    std::istringstream in(r.out);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '{') last = line;
    return last;
}

// A whole number of the summary line ("miles", "gifts", ...), or -1 when it has none.
inline int summaryNumber(const RunResult& r, const std::string& key) {
    std::smatch m;
    const std::string line = summaryOf(r);
    return std::regex_search(line, m, std::regex("\"" + key + "\":(\\d+)")) ? std::stoi(m[1]) : -1;
}

// The running scene's class name on the summary line ("Homepage", ...), or "" when it has none.
inline std::string sceneOf(const RunResult& r) {
    std::smatch m;
    const std::string line = summaryOf(r);
    return std::regex_search(line, m, std::regex(R"re("scene":"([^"]*)")re")) ? m[1].str() : "";
}

}  // namespace desktoptest
