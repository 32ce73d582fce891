#pragma once
// Threads kept for the engine's background work (pictures decoded ahead, maps parsed ahead):
// started once, when the program sets up, so that no frame pays for starting a thread (tens of
// microseconds each). A job's future is ready once it is done, and the job and what it holds
// are let go before that, so a waiter that sees it ready may tear that down at once. Jobs of
// one urgency start in the order they were posted.
//   Now:   for a frame about to be drawn; as many threads as the cores the program may use
//          (its affinity), at most 4 (more decode no faster than the disk and keep more
//          memory), at the game's own priority.
//   Later: no frame waits for it soon; one or two threads below the game's priority
//          (background_priority.h), taking the time the frames leave where they share a core.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
public:
    enum class Urgency { Now, Later };

    // The engine's pool, started on first use (the texture cache's set-up asks for it).
    static WorkerPool& instance();

    // At least one thread of each urgency; none without background threads (worker_threads.h),
    // and then post() runs each job on the thread that posts it, before it returns.
    WorkerPool(int nowThreads, int laterThreads);
    // Runs every job still posted, then ends its threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Hands `job` to a thread of that urgency; the future carries what it throws.
    std::future<void> post(std::function<void()> job, Urgency urgency);
    int threads(Urgency urgency) const;

private:
    struct Job {
        std::function<void()> work;
        std::promise<void> done;
    };
    struct Queue {
        std::deque<Job> jobs;
        std::vector<std::thread> threads;
    };
    void serve(Queue& queue, Urgency urgency);
    static void run(Job& job);

    std::mutex mutex_;
    std::condition_variable posted_;
    bool stopping_ = false;
    Queue now_, later_;
};

}  // namespace engine
