/*
 * Decides whether a run's claims hold by playing it again. verifyRun parses the bytes and turns
 * away damaged files, other rules versions and runs that are too long, before anything is played.
 * The replay then compares the game's state with the stored digests on the way and the final
 * summary at the end. It runs in a forked child that sends its verdict back through a pipe, or in
 * this process under Emscripten. A reason is set wherever something fails, and the outcome becomes
 * Holds only when there is none.
 */
#include "runs/verify.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#ifndef __EMSCRIPTEN__
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "engine/assets.h"
#include "runs/recorder.h"
#include "runs/replay.h"
#include "runs/run_digest.h"

namespace runs {

namespace {

// Processor time, not time on the wall, so that a busy machine does not use up a replay's limit.
double cpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The first claim of the summary the replay does not meet; empty when all hold.
std::string unmetClaim(const Summary& claimed, const Summary& replayed) {
    auto differs = [](const char* what, int32_t claim, int32_t got) {
        return std::string("the claimed ") + what + " " + std::to_string(claim) + " are " + std::to_string(got) +
               " in the replay";
    };
    if (claimed.scene != replayed.scene)
        return "the run claims to end on " + claimed.scene + ", the replay ends on " + replayed.scene;
    if (claimed.miles != replayed.miles) return differs("miles", claimed.miles, replayed.miles);
    if (claimed.gifts != replayed.gifts) return differs("berries", claimed.gifts, replayed.gifts);
    if (claimed.rabbits != replayed.rabbits) return differs("rabbits", claimed.rabbits, replayed.rabbits);
    return {};
}

// The replay itself: the outcome, the reason, the first differing frame and what it ran to.
void replayInto(const RunFile& run, const VerifyLimits& limits, Verdict& verdict) {
    // Set first, so that each early way out keeps it; only the last line of this function turns it
    // into Holds.
    verdict.outcome = Verdict::Differs;
    const double cpuStart = cpuSeconds();
    {
        Replay replay(run);
        size_t nextDigest = 0;
        while (!replay.finished()) {
            if (!replay.step()) {
                verdict.reason = "the game ended at frame " + std::to_string(replay.frame()) + ", the run claims " +
                                 std::to_string(run.claimed.frames);
                break;
            }
            const uint64_t frame = replay.frame();
            if (frame == digestFrame(run, nextDigest)) {
                // The running value has 64 bits and the run keeps 32 for each digest; storedDigest
                // brings it to the stored form first.
                if (storedDigest(sceneDigest()) != run.digests[nextDigest]) {
                    // The drift happened in the frames since the last digest that matched.
                    verdict.firstDifferingFrame = frame;
                    verdict.reason = "frame " + std::to_string(frame) + ": the game's state differs from the run's";
                    break;
                }
                ++nextDigest;
            }
            // The clock is read only once in 600 frames, so a replay can pass the limit by up to
            // 600 frames' work before it is stopped.
            if (frame % 600 == 0 && cpuSeconds() - cpuStart > limits.maxCpuSeconds) {
                verdict.reason = "the replay used more than " + std::to_string(limits.maxCpuSeconds) +
                                 " s of CPU by frame " + std::to_string(frame);
                break;
            }
        }
        // Read inside the block, while the replay still exists: its destructor resets the
        // director.
        verdict.replayed = currentSummary();
    }
    verdict.cpuSeconds = cpuSeconds() - cpuStart;
    // A replay that stopped early already has its reason; comparing its unfinished totals with the
    // claims would only hide it.
    if (!verdict.reason.empty()) return;
    verdict.reason = unmetClaim(run.claimed, verdict.replayed);
    if (verdict.reason.empty()) verdict.outcome = Verdict::Holds;
}

#ifndef __EMSCRIPTEN__
// The verdict's fields through the pipe from the replaying child.
class Wire {
public:
    // Values go through as their raw bytes in memory, without tags or conversion. That works
    // because both ends are the same program, one forked from the other.
    explicit Wire(std::string bytes = {}) : bytes_(std::move(bytes)) {}
    template <class T>
    void put(const T& v) {
        bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    // Chosen over the template for strings, which would send the string object's own bytes,
    // pointer included, instead of its text.
    void put(const std::string& t) {
        put(t.size());
        bytes_ += t;
    }
    template <class T>
    bool get(T& v) {
        if (bytes_.size() - at_ < sizeof v) return false;
        std::memcpy(&v, bytes_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    bool get(std::string& t) {
        size_t n = 0;
        // The length is checked against what has arrived, so a message cut short gives false and
        // not a shortened text.
        if (!get(n) || bytes_.size() - at_ < n) return false;
        t.assign(bytes_, at_, n);
        at_ += n;
        return true;
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    size_t at_ = 0;
};

// The game keeps some of what a launch made for the life of its process (ads, the Play Games
// service, what was preloaded), so each replay runs in a child process of its own, forked
// from this one, which never plays: nothing of one replay reaches the next.
void replayInChild(const RunFile& run, const VerifyLimits& limits, Verdict& verdict) {
    verdict.outcome = Verdict::Differs;
    int fds[2];
    if (::pipe(fds) != 0) {
        verdict.reason = std::string("cannot start the replay: ") + std::strerror(errno);
        return;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        verdict.reason = std::string("cannot start the replay: ") + std::strerror(errno);
        return;
    }
    if (child == 0) {
        ::close(fds[0]);
        replayInto(run, limits, verdict);
        Wire w;
        // The parent reads these fields back in this order and with these types; a field added
        // here needs its get at the same place there.
        w.put(static_cast<int>(verdict.outcome));
        w.put(verdict.firstDifferingFrame);
        w.put(verdict.cpuSeconds);
        w.put(verdict.replayed.frames);
        w.put(verdict.replayed.miles);
        w.put(verdict.replayed.gifts);
        w.put(verdict.replayed.rabbits);
        w.put(verdict.replayed.scene);
        w.put(verdict.reason);
        for (size_t at = 0; at < w.bytes().size();) {
            // write may take only part of the bytes, so the loop goes on from where it stopped. An
            // interrupted call is repeated; another failure exits with 3, which the parent treats
            // as a failed replay.
            const ssize_t n = ::write(fds[1], w.bytes().data() + at, w.bytes().size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(3);
            at += static_cast<size_t>(n);
        }
        ::_exit(0);  // nothing of the game's is torn down or written at exit
    }
    ::close(fds[1]);
    std::string bytes;
    char buffer[4096];
    // Reads until the child's end of the pipe closes, which works only because the parent has
    // closed its own write end. This comes before the wait: a child blocked on a full pipe would
    // never exit.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // Linux gives ru_maxrss in kilobytes: 2048 becomes 2097152 bytes.
    verdict.peakMemoryBytes = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
    Wire w(std::move(bytes));
    int outcome = 0;
    // A clean exit is required before the message is read, and the first get that runs short ends
    // the chain.
    const bool told = WIFEXITED(status) && WEXITSTATUS(status) == 0 && w.get(outcome) &&
                      w.get(verdict.firstDifferingFrame) && w.get(verdict.cpuSeconds) &&
                      w.get(verdict.replayed.frames) && w.get(verdict.replayed.miles) &&
                      w.get(verdict.replayed.gifts) && w.get(verdict.replayed.rabbits) &&
                      w.get(verdict.replayed.scene) && w.get(verdict.reason);
    if (!told) {
        // Some fields may already be filled from a partial message, so the outcome is set again
        // along with the reason.
        verdict.outcome = Verdict::Differs;
        verdict.reason = WIFSIGNALED(status) ? "the replay failed (signal " + std::to_string(WTERMSIG(status)) + ")"
                                             : "the replay failed";
        return;
    }
    verdict.outcome = static_cast<Verdict::Outcome>(outcome);
}
#endif

}  // namespace

// A forked replay inherits the root as it is at the fork, so this has to be called before
// verifyRun.
void setVerifyAssets(const std::string& assetsDir) {
    engine::Assets::setRoot(assetsDir);
}

Verdict verifyRun(std::string_view bytes, const VerifyLimits& limits) {
    Verdict verdict;
    RunFile run;
    try {
        run = readRunFile(bytes);
    } catch (const RunFileError& e) {
        verdict.reason = e.what();
        return verdict;
    }
    // Filled before the checks that follow, so a run refused by them can still be described. The
    // events and digests, its bulky parts, are dropped from the copy; the replay uses run itself.
    verdict.header = run;
    verdict.header.events.clear();
    verdict.header.digests.clear();
    if (run.rulesVersion != kRulesVersion) {
        verdict.reason = "rules version " + std::to_string(run.rulesVersion) + ", this build plays rules version " +
                         std::to_string(kRulesVersion);
        return verdict;
    }
    if (run.claimed.frames > limits.maxFrames) {
        verdict.reason = "the run claims " + std::to_string(run.claimed.frames) + " frames, more than the " +
                         std::to_string(limits.maxFrames) + " a replay may run";
        return verdict;
    }
#ifdef __EMSCRIPTEN__
    replayInto(run, limits, verdict);  // no processes to fork: one replay a page or a node run
#else
    replayInChild(run, limits, verdict);
#endif
    return verdict;
}

}  // namespace runs
