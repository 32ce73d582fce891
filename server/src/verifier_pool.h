#pragma once
// Replays submitted runs in worker processes: the game's engine is one per process, and a
// replay that crashes or runs away must not take the server with it. A fixed number of workers
// (one per core by default), each a `kavaroo-server --verify-worker` process that replays one
// run at a time under a CPU-time cap and a memory cap; a bounded queue in front, so that a
// burst past what the cores can replay is refused at once (503) instead of waiting without end.

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server {

struct Replay {
    enum class Outcome { Holds, Differs, Unreadable, Crashed, OverCpu };
    Outcome outcome = Outcome::Crashed;
    std::string reason;         // why it differs or does not read
    std::int64_t distance = 0;  // the replayed distance (Holds)
    std::int64_t frames = 0;    // frames replayed
    double cpuSeconds = 0;      // the worker's CPU time for this replay
    double wallSeconds = 0;
};

const char* outcomeName(Replay::Outcome o);

struct VerifierSettings {
    std::string program;  // the worker's executable (this program)
    int workers = 1;
    int queueCapacity = 8;  // waiting runs beyond those being replayed
    int cpuSeconds = 10;    // a replay's cap
    std::int64_t memoryBytes = std::int64_t{1} << 30;
    std::string assetsDir = "assets";  // the game's assets, for the worker's replays
};

class VerifierPool {
public:
    using Done = std::function<void(const Replay&)>;
    explicit VerifierPool(VerifierSettings settings);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // Queues a run file; `done` is called on a pool thread when its replay ends (not the
    // worker's: the worker goes on to the next run meanwhile). False, and `done` never
    // called, when the queue is full.
    bool submit(std::string runFile, Done done);
    int queued() const;
    // Answers what is queued, ends the workers and refuses what comes after.
    void stop();
    int workers() const { return settings_.workers; }

private:
    struct Job {
        std::string runFile;
        Done done;
    };
    struct Worker {
        pid_t pid = -1;
        int to = -1;    // the worker's stdin
        int from = -1;  // the worker's stdout
    };
    void serve();
    void finish();
    bool spawn(Worker& w);
    void end(Worker& w);
    Replay replay(Worker& w, const std::string& runFile);

    VerifierSettings settings_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::size_t busy_ = 0;                         // runs being replayed
    std::deque<std::pair<Job, Replay>> finished_;  // replayed, waiting for their `done`
    std::condition_variable finishedReady_;
    std::size_t finishing_ = 0;  // runs in `done`
    bool finishersStop_ = false;
    std::vector<std::thread> finishers_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The worker's side: reads runs from stdin and writes replays to stdout until stdin closes.
// `verify` replays one run file.
int runVerifyWorker(int cpuSeconds, const std::function<Replay(const std::string&)>& verify);

}  // namespace server
