#include "relaunch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

namespace desktop {

namespace {
std::vector<std::string> programArgs;
std::optional<std::vector<std::string>> asked;

// What made a launch play what it did, and does not go on: options with a value, and flags.
// Every other option goes on as it was given (the player's data folder, assets, renderer,
// screen, ads, log and whatever else says how the player plays), with its value.
const std::set<std::string> kDroppedWithValue = {"--frames", "--start",           "--input",         "--record",
                                                 "--verify", "--watch",           "--inject-events", "--screenshot",
                                                 "--seed",   "--relaunch-args-to"};
const std::set<std::string> kDroppedFlags = {"--autoplay", "--summary",  "--back-to-menu", "--headless",
                                             "--soak",     "--fairness", "--help",         "-h"};
// The kept options that take a value, so that the value is never read as an option.
const std::set<std::string> kKeptWithValue = {"--data-dir", "--assets", "--renderer", "--screen"};

std::vector<std::string> keptOf(const std::vector<std::string>& args) {
    std::vector<std::string> kept;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (kDroppedWithValue.count(a)) {
            ++i;
        } else if (!kDroppedFlags.count(a)) {
            kept.push_back(a);
            if (kKeptWithValue.count(a) && i + 1 < args.size()) kept.push_back(args[++i]);
        }
    }
    return kept;
}
}  // namespace

std::vector<std::string> watchBestRunArgs(const std::vector<std::string>& args, const std::string& bestRun) {
    std::vector<std::string> words = keptOf(args);
    words.insert(words.end(), {"--watch", bestRun, "--back-to-menu"});
    return words;
}

std::vector<std::string> backToMenuArgs(const std::vector<std::string>& args) {
    std::vector<std::string> words = keptOf(args);
    words.insert(words.end(), {"--start", "home"});
    return words;
}

void setProgramArgs(std::vector<std::string> args) {
    programArgs = std::move(args);
}

void askWatchBestRun(const std::string& bestRun) {
    asked = watchBestRunArgs(programArgs, bestRun);
}

void askBackToMenu() {
    asked = backToMenuArgs(programArgs);
}

const std::optional<std::vector<std::string>>& askedRelaunch() {
    return asked;
}

std::string relaunch(const char* program, const std::vector<std::string>& args, const std::string& argsFile) {
    if (!argsFile.empty()) {
        std::ofstream out(argsFile, std::ios::trunc);
        for (const std::string& word : args) out << word << '\n';
        out.flush();
        return out ? std::string() : "cannot write " + argsFile;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& word : args) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // The program itself, wherever it was started from (argv[0] may be a bare name on PATH).
    ::execv("/proc/self/exe", argv.data());
    return std::string("cannot start the program again: ") + std::strerror(errno);
}

}  // namespace desktop
