#include "settings_writer.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "engine/background_priority.h"
#include "engine/file_write.h"
#include "engine/worker_threads.h"

namespace engine {

SettingsWriter::SettingsWriter(std::string path) : path_(std::move(path)) {
    if (backgroundThreadsEnabled()) thread_ = std::thread([this] { run(); });
}

SettingsWriter::~SettingsWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();  // the thread writes what is pending before it stops
}

bool SettingsWriter::mayPass(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EIO:
        case EAGAIN:
        case EBUSY:
        case ENOMEM:
        case EINTR:
        case EEXIST:  // a temporary name left by a writer that died; the next name is new
            return true;
        default:
            return false;
    }
}

void SettingsWriter::write(std::string text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = std::move(text);  // an older text still waiting is dropped: this one holds it all
        failed_.reset();
    }
    if (!thread_.joinable()) {  // no writer thread: written here, before write() returns
        std::unique_lock<std::mutex> lock(mutex_);
        writePending(lock);
        return;
    }
    wake_.notify_one();
}

bool SettingsWriter::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!thread_.joinable()) {  // written inline: a failed text gets its one more try here
        if (failed_) {
            pending_ = std::move(*failed_);
            failed_.reset();
            writePending(lock);
        }
        return outcome_.ok;
    }
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
    if (failed_) {
        // The cause may have passed since (the player freed space): one more try.
        pending_ = std::move(*failed_);
        failed_.reset();
        wake_.notify_one();
        idle_.wait(lock, [this] { return !pending_ && !busy_; });
    }
    return outcome_.ok;
}

WriteOutcome SettingsWriter::outcome() {
    std::lock_guard<std::mutex> lock(mutex_);
    return outcome_;
}

void SettingsWriter::run() {
    runThisThreadInBackground();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (failed_ && mayPass(outcome_.error) && !stopping_) {
            if (!wake_.wait_for(lock, retryDelay_, [this] { return pending_ || stopping_; }) && failed_) {
                pending_ = std::move(*failed_);
                failed_.reset();
                retryDelay_ = std::min(retryDelay_ * 2, kLongestRetry);
            }
        } else {
            wake_.wait(lock, [this] { return pending_ || stopping_; });
        }
        if (!pending_) {
            if (stopping_) return;  // everything handed over is written, or has failed
            continue;
        }
        writePending(lock);
    }
}

void SettingsWriter::writePending(std::unique_lock<std::mutex>& lock) {
    {
        std::string text = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        lock.unlock();
        int error = 0;
        std::string why = replaceWholeFile(path_, text, &error);
        lock.lock();
        busy_ = false;
        outcome_ = why.empty() ? WriteOutcome{} : WriteOutcome{false, error, "settings: " + why};
        if (outcome_.ok) {
            written_.store(true, std::memory_order_release);
            retryDelay_ = kFirstRetry;
        } else if (!pending_) {
            failed_ = std::move(text);  // a newer text waiting replaces it anyway
        }
        idle_.notify_all();
    }
}

}  // namespace engine
