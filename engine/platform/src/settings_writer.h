#pragma once
// The thread that writes one settings file, so that a flush costs the game's frame a copy of
// the text and not the disk's syncs. Each text is written durably (engine::replaceWholeFile):
// a power cut leaves the old file or the new one, never an empty or half one. Texts handed
// over while a write runs replace one another, so only the newest is written next.
//
// A failed write keeps its text: when the cause may pass (a full disk, a disk error) the
// thread writes it again after a pause (1 s, doubling up to 30 s) unless a newer text comes
// first, and wait() always gives it one more try.
//
// Threads: write(), wait() and outcome() are called from the thread that owns the settings
// (the main thread); the writer thread only touches the file and the shared state under the
// lock, never the engine log.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace engine {

// How the newest finished write went.
struct WriteOutcome {
    bool ok = true;
    int error = 0;        // errno of the failure
    std::string message;  // the log line saying what failed, naming the file
};

class SettingsWriter {
public:
    // `path`'s folder is created when missing. The thread starts here.
    explicit SettingsWriter(std::string path);
    // Waits until the newest text is written (or has failed), then stops the thread.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Hands the whole file text over and returns at once.
    void write(std::string text);
    // Blocks until no text is waiting or being written, trying a failed newest text once more;
    // true when the newest text is on disk (also when nothing was ever handed over).
    bool wait();
    WriteOutcome outcome();
    // Some text has reached the disk since this writer started.
    bool hasWritten() const { return written_.load(std::memory_order_acquire); }
    // Whether a write that failed with `error` may work later without anyone changing the
    // folder (space freed, a disk error gone), so the writer tries again by itself.
    static bool mayPass(int error);

    static constexpr std::chrono::milliseconds kFirstRetry{1000};
    static constexpr std::chrono::milliseconds kLongestRetry{30000};

private:
    void run();
    // Writes the pending text and records the outcome; `lock` holds mutex_ on entry and exit.
    // Without background threads (engine/worker_threads.h) write() and wait() call it themselves
    // and a failed write is tried again by the next write() or by wait(), not after a pause.
    void writePending(std::unique_lock<std::mutex>& lock);

    const std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;  // a text is waiting, or the writer is stopping
    std::condition_variable idle_;  // a write has finished
    std::optional<std::string> pending_;
    std::optional<std::string> failed_;  // the newest text when its write failed
    std::chrono::milliseconds retryDelay_ = kFirstRetry;
    bool busy_ = false;
    bool stopping_ = false;
    WriteOutcome outcome_;
    std::atomic<bool> written_{false};
    std::thread thread_;  // last: it starts once everything above is set up (none without threads)
};

}  // namespace engine
