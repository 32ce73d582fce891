// A verifying worker whose "run files" say what the replay does: "holds DISTANCE FRAMES",
// "differs", "crash" (aborts), "spin" (computes until the CPU cap ends it), "exit" (leaves).

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "verifier_pool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int cpuSeconds = 1;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--cpu-seconds") cpuSeconds = std::atoi(args[i + 1].c_str());
    }
    return server::runVerifyWorker(cpuSeconds, [](const std::string& file) {
        server::Replay r;
        std::istringstream in(file);
        std::string what;
        in >> what;
        if (what == "holds") {
            r.outcome = server::Replay::Outcome::Holds;
            in >> r.distance >> r.frames;
        } else if (what == "differs") {
            r.outcome = server::Replay::Outcome::Differs;
            r.reason = "frame 60: the state differs";
        } else if (what == "crash") {
            std::abort();
        } else if (what == "spin") {
            volatile unsigned long long n = 0;
            for (;;) n = n + 1;
        } else if (what == "exit") {
            std::_Exit(3);
        } else {
            r.outcome = server::Replay::Outcome::Unreadable;
            r.reason = "not a run file";
        }
        return r;
    });
}
