// The engine's worker pool: a job's future is ready only once the pool holds nothing of the
// job's any more, jobs of one urgency start in the order they were posted, the later ones run
// below the game's own priority, and a pool that goes runs every job posted first.

#include "engine/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

using engine::WorkerPool;
using Urgency = engine::WorkerPool::Urgency;

// Sets its flag when it goes, slowly, so a waiter that does not wait for it sees the flag clear.
struct SlowToGo {
    explicit SlowToGo(std::atomic<bool>* flag) : gone(flag) {}
    SlowToGo(const SlowToGo&) = delete;
    std::atomic<bool>* gone;
    ~SlowToGo() {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gone->store(true);
    }
};

TEST(WorkerPool, WhatTheJobHoldsIsGoneWhenItsFutureIsReady) {
    WorkerPool pool(1, 1);
    for (Urgency urgency : {Urgency::Now, Urgency::Later}) {
        for (bool fails : {false, true}) {
            SCOPED_TRACE(std::string(urgency == Urgency::Now ? "now, " : "later, ") +
                         (fails ? "a job that throws" : "a job that returns"));
            std::atomic<bool> gone{false};
            auto held = std::make_shared<SlowToGo>(&gone);
            std::future<void> done = pool.post(
                [held = std::move(held), fails] {
                    if (fails) throw std::runtime_error("no");
                },
                urgency);
            if (fails)
                EXPECT_THROW(done.get(), std::runtime_error);
            else
                done.get();
            EXPECT_TRUE(gone.load());
        }
    }
}

TEST(WorkerPool, JobsStartInTheOrderPostedAndAllRunBeforeThePoolGoes) {
    std::mutex mutex;
    std::vector<int> now, later;
    {
        WorkerPool pool(1, 1);
        for (int i = 0; i < 20; ++i) {
            auto note = [&, i](std::vector<int>& into) {
                return [&, i] {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    std::lock_guard lock(mutex);
                    into.push_back(i);
                };
            };
            (void)pool.post(note(now), Urgency::Now);
            (void)pool.post(note(later), Urgency::Later);
        }
    }  // gone with most jobs still waiting
    std::vector<int> order(20);
    for (int i = 0; i < 20; ++i) order[i] = i;
    EXPECT_EQ(now, order);
    EXPECT_EQ(later, order);
}

#if defined(__linux__)
TEST(WorkerPool, LaterJobsRunBelowTheGamesPriority) {
    WorkerPool pool(2, 1);
    auto niceness = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); };
    const int game = niceness();
    if (game >= 19) GTEST_SKIP() << "the tests already run at the lowest priority";
    int nowNice = -100, laterNice = -100;
    pool.post([&] { nowNice = niceness(); }, Urgency::Now).get();
    pool.post([&] { laterNice = niceness(); }, Urgency::Later).get();
    EXPECT_EQ(nowNice, game);
    EXPECT_GT(laterNice, game);
}
#endif

}  // namespace
