/*
 * Runs jobs on two groups of threads, one for urgent work and one for work that can wait, each
 * with its own queue. post() queues a job and returns a future; serve() is the loop of each
 * thread, and run() executes the job and completes the future. One mutex and one condition
 * variable cover both queues and the stop flag.
 */
#include "engine/worker_pool.h"

#include <algorithm>
#include <exception>

#include "engine/background_priority.h"
#include "engine/worker_threads.h"

namespace engine {

WorkerPool& WorkerPool::instance() {
    static WorkerPool pool(std::clamp(usableCores(), 1, 4), usableCores() > 2 ? 2 : 1);
    return pool;
}

WorkerPool::WorkerPool(int nowThreads, int laterThreads) {
    if (!backgroundThreadsEnabled()) return;  // no threads: post() runs each job itself
    for (int i = 0; i < std::max(nowThreads, 1); ++i) now_.threads.emplace_back([this] { serve(now_, Urgency::Now); });
    for (int i = 0; i < std::max(laterThreads, 1); ++i)
        later_.threads.emplace_back([this] { serve(later_, Urgency::Later); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so a thread that has just found nothing to do cannot miss the
        // wake-up between its check and its sleep.
        stopping_ = true;
    }
    posted_.notify_all();
    // Joining waits for queued jobs too, since serve() returns only once its queue is empty.
    for (Queue* q : {&now_, &later_})
        for (std::thread& t : q->threads) t.join();
}

int WorkerPool::threads(Urgency urgency) const {
    return static_cast<int>((urgency == Urgency::Now ? now_ : later_).threads.size());
}

std::future<void> WorkerPool::post(std::function<void()> job, Urgency urgency) {
    Job j{std::move(job), {}};
    // Taken before the job is moved into the queue, after which j no longer holds the promise.
    std::future<void> done = j.done.get_future();
    if ((urgency == Urgency::Now ? now_ : later_).threads.empty()) {
        run(j);
        return done;
    }
    {
        std::lock_guard lock(mutex_);
        (urgency == Urgency::Now ? now_ : later_).jobs.push_back(std::move(j));
    }
    posted_.notify_all();  // one condition for both queues: wake them all, the right one takes it
    return done;
}

void WorkerPool::serve(Queue& queue, Urgency urgency) {
    if (urgency == Urgency::Later) runThisThreadInBackground();
    std::unique_lock lock(mutex_);
    while (true) {
        posted_.wait(lock, [&] { return stopping_ || !queue.jobs.empty(); });
        if (queue.jobs.empty()) return;  // stopping, with nothing left to run
        Job job = std::move(queue.jobs.front());
        queue.jobs.pop_front();
        // Jobs run unlocked, so other threads can take work meanwhile and a job may itself call
        // post().
        lock.unlock();
        run(job);
        lock.lock();
    }
}

void WorkerPool::run(Job& job) {
    std::exception_ptr failure;
    try {
        job.work();
    } catch (...) {
        // An exception escaping a thread would end the program; it is kept for whoever calls get()
        // on the future.
        failure = std::current_exception();
    }
    job.work = nullptr;  // what the job holds goes before its waiter may go on
    if (failure)
        job.done.set_exception(failure);
    else
        job.done.set_value();
}

}  // namespace engine
