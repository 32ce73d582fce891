/*
 * Passes settings texts to a writer thread through a single slot. write() fills pending_ and wakes
 * run(), which empties it, does the disk work without the lock, then records the outcome and wakes
 * wait().
 */
#include "settings_writer.h"

#include <utility>

#include "background_priority.h"
#include "engine/file_write.h"

namespace engine {

SettingsWriter::SettingsWriter(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}

SettingsWriter::~SettingsWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();  // the thread writes what is pending before it stops
}

void SettingsWriter::write(std::string text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = std::move(text);  // an older text still waiting is dropped: this one holds it all
    }
    wake_.notify_one();
}

bool SettingsWriter::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // busy_ covers the time when the slot is already empty but the file is not yet written.
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
    return lastOk_;
}

std::vector<std::string> SettingsWriter::takeProblems() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(problems_, {});
}

void SettingsWriter::run() {
    runThisThreadInBackground();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) return;  // stopping, and everything handed over is written
        const std::string text = std::move(*pending_);
        // Moving the text out leaves the optional engaged; without the reset the loop would write
        // again and wait() would never return.
        pending_.reset();
        busy_ = true;
        // write() can fill the slot during the disk work; the next wake_.wait then passes at once.
        lock.unlock();
        std::string problem = replaceFile(text);
        lock.lock();
        busy_ = false;
        lastOk_ = problem.empty();
        if (lastOk_)
            written_.store(true, std::memory_order_release);
        else
            problems_.push_back(std::move(problem));
        idle_.notify_all();
    }
}

std::string SettingsWriter::replaceFile(const std::string& text) const {
    std::string why = replaceWholeFile(path_, text);
    // An empty result must stay empty, as run() takes that for success.
    return why.empty() ? why : "settings: " + why;
}

}  // namespace engine
