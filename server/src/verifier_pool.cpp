#include "verifier_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

namespace server {

const char* outcomeName(Replay::Outcome o) {
    switch (o) {
        case Replay::Outcome::Holds:
            return "holds";
        case Replay::Outcome::Differs:
            return "differs";
        case Replay::Outcome::Unreadable:
            return "unreadable";
        case Replay::Outcome::Crashed:
            return "crashed";
        case Replay::Outcome::OverCpu:
            return "over_cpu";
    }
    return "crashed";
}

namespace {

// A reply is at most this long: a worker writing more is broken.
constexpr std::uint64_t kMaxReplyBytes = 1 << 16;
constexpr std::uint64_t kMaxJobBytes = 16 << 20;

bool writeAll(int fd, const void* data, std::size_t n) {
    auto* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Reads exactly n bytes; gives up at `deadline` (steady clock) when one is set.
bool readAll(int fd, void* data, std::size_t n, std::chrono::steady_clock::time_point deadline = {}) {
    auto* p = static_cast<char*>(data);
    while (n > 0) {
        if (deadline != std::chrono::steady_clock::time_point{}) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd pfd{fd, POLLIN, 0};
            int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
        }
        ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

double cpuSecondsOf(int who) {
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The worker's CPU time and that of the children it waited for: a replay may run in a child
// process of its own.
double cpuSecondsWithChildren() {
    return cpuSecondsOf(RUSAGE_SELF) + cpuSecondsOf(RUSAGE_CHILDREN);
}

nlohmann::json toJson(const Replay& r) {
    return {{"outcome", outcomeName(r.outcome)},
            {"reason", r.reason},
            {"distance", r.distance},
            {"frames", r.frames},
            {"cpu", r.cpuSeconds}};
}

Replay fromJson(const nlohmann::json& j) {
    Replay r;
    std::string o = j.at("outcome").get<std::string>();
    for (auto c : {Replay::Outcome::Holds, Replay::Outcome::Differs, Replay::Outcome::Unreadable,
                   Replay::Outcome::Crashed, Replay::Outcome::OverCpu}) {
        if (o == outcomeName(c)) r.outcome = c;
    }
    r.reason = j.at("reason").get<std::string>();
    r.distance = j.at("distance").get<std::int64_t>();
    r.frames = j.at("frames").get<std::int64_t>();
    r.cpuSeconds = j.at("cpu").get<double>();
    return r;
}

}  // namespace

VerifierPool::VerifierPool(VerifierSettings settings) : settings_(std::move(settings)) {
    if (settings_.workers < 1) settings_.workers = 1;
    for (int i = 0; i < settings_.workers; ++i) threads_.emplace_back([this] { serve(); });
    for (int i = 0; i < settings_.workers; ++i) finishers_.emplace_back([this] { finish(); });
}

VerifierPool::~VerifierPool() {
    stop();
}

void VerifierPool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) {
        if (t.joinable()) t.join();
    }
    {
        std::lock_guard lock(mutex_);
        finishersStop_ = true;
    }
    finishedReady_.notify_all();
    for (auto& t : finishers_) {
        if (t.joinable()) t.join();
    }
}

bool VerifierPool::submit(std::string runFile, Done done) {
    {
        std::lock_guard lock(mutex_);
        // Idle workers take a run at once; beyond them, queueCapacity runs may wait.
        if (stopping_ ||
            queue_.size() + busy_ >= static_cast<std::size_t>(settings_.workers + settings_.queueCapacity)) {
            return false;
        }
        queue_.push_back(Job{std::move(runFile), std::move(done)});
    }
    wake_.notify_one();
    return true;
}

int VerifierPool::queued() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

bool VerifierPool::spawn(Worker& w) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    std::string cpu = std::to_string(settings_.cpuSeconds);
    std::vector<char*> argv = {const_cast<char*>(settings_.program.c_str()),
                               const_cast<char*>("--verify-worker"),
                               const_cast<char*>("--cpu-seconds"),
                               cpu.data(),
                               const_cast<char*>("--assets"),
                               settings_.assetsDir.data(),
                               nullptr};
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    rlimit memory{static_cast<rlim_t>(settings_.memoryBytes), static_cast<rlim_t>(settings_.memoryBytes)};
#endif
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec: the parent has threads.
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // a server killed outright takes its workers along
        if (getppid() != parent) _exit(127);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        setrlimit(RLIMIT_AS, &memory);  // the sanitizers reserve terabytes of address space
#endif
        dup2(in[0], 0);
        dup2(out[1], 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    w = Worker{pid, in[1], out[0]};
    return true;
}

void VerifierPool::end(Worker& w) {
    if (w.pid < 0) return;
    close(w.to);
    close(w.from);
    kill(w.pid, SIGKILL);
    waitpid(w.pid, nullptr, 0);
    w = Worker{};
}

Replay VerifierPool::replay(Worker& w, const std::string& runFile) {
    Replay r;
    if (w.pid < 0 && !spawn(w)) {
        r.reason = "no worker could be started";
        return r;
    }
    std::uint64_t length = runFile.size();
    // The CPU cap ends a replay that computes too long; this ends one that hangs without.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4 * settings_.cpuSeconds + 5);
    std::uint64_t replyLength = 0;
    std::string reply;
    bool ok = writeAll(w.to, &length, sizeof length) && writeAll(w.to, runFile.data(), runFile.size()) &&
              readAll(w.from, &replyLength, sizeof replyLength, deadline) && replyLength <= kMaxReplyBytes;
    if (ok) {
        reply.resize(replyLength);
        ok = readAll(w.from, reply.data(), reply.size(), deadline);
    }
    if (ok) {
        nlohmann::json j = nlohmann::json::parse(reply, nullptr, false);
        try {
            if (!j.is_discarded()) return fromJson(j);
        } catch (const nlohmann::json::exception&) {
        }
        r.reason = "the worker's reply does not read";
        end(w);
        return r;
    }
    // The worker died or hung: say how, and start a fresh one for the next run. A worker that
    // closed its pipe is on its way out (an abort may take a moment to dump its core); one
    // still silent at the deadline hangs, and is ended.
    close(w.to);
    close(w.from);
    int status = 0;
    bool hung = std::chrono::steady_clock::now() >= deadline;
    if (hung) kill(w.pid, SIGKILL);
    waitpid(w.pid, &status, 0);
    if (hung) {
        r.reason = "the replay took longer than its time";
        r.outcome = Replay::Outcome::OverCpu;
    } else if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) {
        r.outcome = Replay::Outcome::OverCpu;
        r.reason = "the replay took more than " + std::to_string(settings_.cpuSeconds) + " s of CPU";
    } else {
        r.reason = WIFSIGNALED(status) ? std::string("the replay crashed (") + strsignal(WTERMSIG(status)) + ")"
                                       : "the replay's worker exited";
    }
    w = Worker{};
    return r;
}

void VerifierPool::serve() {
    Worker worker;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // A slow database holds the workers back (and so the queue fills and refuses)
            // rather than letting replayed runs pile up unstored.
            wake_.wait(lock, [&] {
                return (stopping_ || !queue_.empty()) &&
                       finished_.size() < 2 * static_cast<std::size_t>(settings_.workers);
            });
            if (queue_.empty()) break;
            job = std::move(queue_.front());
            queue_.pop_front();
            ++busy_;
        }
        auto start = std::chrono::steady_clock::now();
        Replay r = replay(worker, job.runFile);
        r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        {
            std::lock_guard lock(mutex_);
            --busy_;
            finished_.emplace_back(std::move(job), std::move(r));
        }
        finishedReady_.notify_one();
    }
    // Queued runs when the pool stops are answered, not dropped.
    end(worker);
}

void VerifierPool::finish() {
    for (;;) {
        std::pair<Job, Replay> item;
        {
            std::unique_lock lock(mutex_);
            finishedReady_.wait(lock, [&] { return finishersStop_ || !finished_.empty(); });
            if (finished_.empty()) return;
            item = std::move(finished_.front());
            finished_.pop_front();
            ++finishing_;
        }
        item.first.done(item.second);
        {
            std::lock_guard lock(mutex_);
            --finishing_;
        }
        wake_.notify_all();
    }
}

int runVerifyWorker(int cpuSeconds, const std::function<Replay(const std::string&)>& verify) {
    signal(SIGPIPE, SIG_IGN);
    for (;;) {
        std::uint64_t length = 0;
        if (!readAll(0, &length, sizeof length)) return 0;
        if (length > kMaxJobBytes) return 1;
        std::string runFile(length, '\0');
        if (!readAll(0, runFile.data(), runFile.size())) return 1;
        // RLIMIT_CPU counts a process's whole life: each run gets the cap on top of what the
        // runs before it used (a child replaying for it inherits the limit and starts from
        // nothing). SIGXCPU at the soft limit ends the process.
        double before = cpuSecondsWithChildren();
        rlim_t soft = static_cast<rlim_t>(cpuSecondsOf(RUSAGE_SELF)) + 1 + static_cast<rlim_t>(cpuSeconds);
        rlimit cpu{};
        getrlimit(RLIMIT_CPU, &cpu);
        cpu.rlim_cur = cpu.rlim_max == RLIM_INFINITY ? soft : std::min(soft, cpu.rlim_max);
        setrlimit(RLIMIT_CPU, &cpu);
        Replay r = verify(runFile);
        r.cpuSeconds = cpuSecondsWithChildren() - before;
        std::string reply = toJson(r).dump();
        std::uint64_t replyLength = reply.size();
        if (!writeAll(1, &replyLength, sizeof replyLength) || !writeAll(1, reply.data(), reply.size())) return 1;
    }
}

}  // namespace server
