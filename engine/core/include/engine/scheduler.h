#pragma once
// Per-frame callbacks and the run-on-main-thread queue. A callback asked for during frame k
// is first called in frame k+1; callbacks run in the order they were scheduled. Stopping a
// callback during its own call lets that call finish; it is not called again.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    // `frameClock`: the count of frames run, read when a callback is asked for; it must
    // outlive the scheduler.
    explicit Scheduler(const uint64_t& frameClock) : clock_(frameClock) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls node->update(dt) every frame while the node is active.
    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);
    bool isScheduledUpdate(const Node* node) const;
    // A named per-frame callback owned by `owner`; it ends with the owner's clean-up.
    void schedule(Node* owner, const std::string& key, std::function<void(float)> fn);
    void unschedule(Node* owner, const std::string& key);
    void unscheduleAllForNode(Node* node);

    // Thread-safe: callable from any thread; the task runs on the main thread in step 4 of
    // the next frame.
    void runOnMainThread(std::function<void()> task);
    // Tasks queued and not yet run. Thread-safe.
    size_t pendingMainThreadTasks() const;

    // The director's frame steps.
    void update(double dt, uint64_t frame);
    void runMainThreadTasks();
    size_t callbackCount() const;
    void clear();

private:
    struct Entry {
        Node* node;
        std::string key;  // empty: the node's update()
        std::function<void(float)> fn;
        uint64_t startFrame;
        bool dead = false;
    };
    const uint64_t& clock_;
    std::vector<Entry> entries_;
    bool updating_ = false;
    mutable std::mutex taskMutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace engine
