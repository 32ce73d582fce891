/*
 * Saves screenshots as PNG files on one background thread, or inside write itself when there is no
 * such thread. Shots pass through a bounded queue guarded by one mutex, and a single condition
 * variable signals new work, free room, idleness and stopping. Results stay stored until report or
 * finish hands them to the caller's thread.
 */
#include "engine/screenshot_writer.h"

#include <algorithm>
#include <utility>

#include "engine/background_priority.h"
#include "engine/worker_threads.h"

namespace engine {

// At least 1, since with 0 write would wait for room forever.
ScreenshotWriter::ScreenshotWriter(size_t maxWaiting) : maxWaiting_(std::max<size_t>(maxWaiting, 1)) {
    if (backgroundThreadsEnabled()) thread_ = std::thread([this] { run(); });
}

ScreenshotWriter::~ScreenshotWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ScreenshotWriter::write(const Image& image, const std::string& path) {
    if (!thread_.joinable()) {  // no writer thread: written here, as the thread would
        Shot shot{image, path};
        std::unique_lock lock(mutex_);
        waiting_.push_back(std::move(shot));
        writeWaiting(lock);
        return;
    }
    Shot shot{image, path};  // the copy made before taking the lock the writer needs
    std::unique_lock lock(mutex_);
    // The shot being saved has left the queue, so a limit of 2 allows three unsaved shots before
    // this blocks.
    changed_.wait(lock, [&] { return waiting_.size() < maxWaiting_; });
    waiting_.push_back(std::move(shot));
    changed_.notify_all();
}

void ScreenshotWriter::report(const std::function<void(const std::string&)>& announce) {
    std::vector<std::string> written;
    std::exception_ptr failure;
    {
        std::lock_guard lock(mutex_);
        written = std::exchange(written_, {});
        failure = std::exchange(failure_, nullptr);
    }
    // Runs unlocked, so a slow callback does not hold up the writer; files saved before the
    // failure are announced before it is thrown.
    for (const std::string& file : written) announce(file);
    if (failure) std::rethrow_exception(failure);
}

void ScreenshotWriter::finish(const std::function<void(const std::string&)>& announce) {
    {
        std::unique_lock lock(mutex_);
        // An empty queue is not enough: the last shot may still be saving.
        changed_.wait(lock, [&] { return waiting_.empty() && !busy_; });
    }
    report(announce);
}

void ScreenshotWriter::run() {
    runThisThreadInBackground();  // no frame waits for a shot, unless it waits for room
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        // Stopping alone does not end the loop, so queued shots are still saved.
        if (waiting_.empty()) return;  // stopping, with nothing left to write
        writeWaiting(lock);
    }
}

// Needs the lock held and a non-empty queue; returns with the lock held again.
void ScreenshotWriter::writeWaiting(std::unique_lock<std::mutex>& lock) {
    {
        Shot shot = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        changed_.notify_all();  // room for another shot
        lock.unlock();
        std::exception_ptr failed;
        try {
            shot.image.savePng(shot.path);
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        busy_ = false;
        if (failed) {
            // Only the first failure is kept, for good: if A saves, B fails and C saves, A is
            // announced, B's exception is thrown once and C is never announced.
            if (!failure_ && !failedOnce_) failure_ = failed;
            failedOnce_ = true;
        } else if (!failedOnce_) {
            written_.push_back(shot.path);
        }
        changed_.notify_all();
    }
}

}  // namespace engine
