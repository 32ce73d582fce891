/*
 * Runs per-frame callbacks, and tasks handed over from other threads. A node's own update and its
 * keyed callbacks share one list, where an empty key marks the former. Unscheduling just flags an
 * entry dead, and update() sweeps flagged entries after its loop, so callbacks may change the list
 * while it runs. Tasks wait in a list of their own under a mutex; the entries have no lock.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/node.h"

namespace engine {

void Scheduler::scheduleUpdate(Node* node) {
    if (isScheduledUpdate(node)) return;
    entries_.push_back({node, {}, nullptr, clock_});
}

void Scheduler::unscheduleUpdate(Node* node) {
    for (auto& e : entries_)
        if (!e.dead && e.node == node && e.key.empty()) e.dead = true;
}

bool Scheduler::isScheduledUpdate(const Node* node) const {
    for (const auto& e : entries_)
        if (!e.dead && e.node == node && e.key.empty()) return true;
    return false;
}

void Scheduler::schedule(Node* owner, const std::string& key, std::function<void(float)> fn) {
    unschedule(owner, key);
    entries_.push_back({owner, key.empty() ? std::string("_") : key, std::move(fn), clock_});
}

void Scheduler::unschedule(Node* owner, const std::string& key) {
    for (auto& e : entries_)
        if (!e.dead && e.node == owner && e.key == key) e.dead = true;
}

void Scheduler::unscheduleAllForNode(Node* node) {
    for (auto& e : entries_)
        if (e.node == node) e.dead = true;
}

void Scheduler::runOnMainThread(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(taskMutex_);
    tasks_.push_back(std::move(task));
}

size_t Scheduler::pendingMainThreadTasks() const {
    std::lock_guard<std::mutex> lock(taskMutex_);
    return tasks_.size();
}

void Scheduler::update(double dt, uint64_t frame) {
    updating_ = true;
    // Entries added by a callback lie past this count and wait for a later frame. Access goes by
    // index because push_back may move the array.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        // An entry stamped 10 is skipped in frame 10 and can first run in frame 11.
        if (entries_[i].dead || entries_[i].startFrame >= frame) continue;
        Node* node = entries_[i].node;
        if (!node->isActive()) continue;
        if (entries_[i].key.empty()) {
            node->update(static_cast<float>(dt));
        } else {
            // Copy: the callback may unschedule itself (and so release its closure).
            auto fn = entries_[i].fn;
            fn(static_cast<float>(dt));
        }
    }
    updating_ = false;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
                   entries_.end());
}

void Scheduler::runMainThreadTasks() {
    std::vector<std::function<void()>> tasks;
    {
        // The lock covers only the swap, so a task may call runOnMainThread() without deadlock;
        // what it adds waits for the next call.
        std::lock_guard<std::mutex> lock(taskMutex_);
        tasks.swap(tasks_);
    }
    for (auto& t : tasks) t();
}

size_t Scheduler::callbackCount() const {
    size_t n = 0;
    for (const auto& e : entries_) n += !e.dead;
    return n;
}

void Scheduler::clear() {
    // During update() the list must not shrink under the running loop, so entries are flagged here
    // and swept there.
    if (updating_) {
        for (auto& e : entries_) e.dead = true;
    } else {
        entries_.clear();
    }
    std::lock_guard<std::mutex> lock(taskMutex_);
    tasks_.clear();
}

}  // namespace engine
