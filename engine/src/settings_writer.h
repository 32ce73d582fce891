#pragma once
// The thread that writes one settings file, so that a flush costs the game's frame a copy of
// the text and not the disk's syncs. Each text is written durably (engine::replaceWholeFile):
// a power cut leaves the old file or the new one, never an empty or half one. Texts handed
// over while a write runs replace one another, so only the newest is written next.
//
// Threads: write(), wait() and takeProblems() are called from the thread that owns the
// settings (the main thread); the writer thread only touches the file and the shared state
// under the lock, never the engine log.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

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
    // Blocks until no text is waiting or being written; true when the newest text is on disk
    // (also when nothing was ever handed over).
    bool wait();
    // The log lines of failed writes since the last call, oldest first. The writer cannot log
    // itself: the engine log belongs to the main thread.
    std::vector<std::string> takeProblems();
    // Some text has reached the disk since this writer started.
    bool hasWritten() const { return written_.load(std::memory_order_acquire); }

private:
    void run();
    // Writes one text; returns an empty string or the log line saying why it failed.
    std::string replaceFile(const std::string& text) const;

    const std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;  // a text is waiting, or the writer is stopping
    std::condition_variable idle_;  // a write has finished
    std::optional<std::string> pending_;
    bool busy_ = false;
    bool stopping_ = false;
    bool lastOk_ = true;
    std::vector<std::string> problems_;
    std::atomic<bool> written_{false};
    std::thread thread_;  // last: it starts once everything above is set up
};

}  // namespace engine
