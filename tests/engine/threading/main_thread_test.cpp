/*
 * Four threads each queue 250 numbered tasks through the scheduler while the test's own thread
 * drives frames that run them. The results show that no task is lost, that every one ran on the
 * thread driving the frames, and that each poster's tasks kept their order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/director.h"
#include "engine/headless.h"

using namespace engine;

TEST(RunOnMainThreadTest, TasksFromOtherThreadsRunOnTheMainThreadInOrder) {
    Director* d = Director::getInstance();
    d->reset();
    d->runWithScene(Scene::create());
    const std::thread::id mainId = std::this_thread::get_id();
    std::vector<int> ran;  // touched only on the main thread
    bool allOnMain = true;
    std::atomic<int> posted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 250; ++i) {
                d->getScheduler()->runOnMainThread([&, t, i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainId;
                    // i stays below 250, so v / 1000 gives the thread back: 2017 is task 17 of
                    // thread 2.
                    ran.push_back(t * 1000 + i);
                });
                // Counted only once the task is queued, so when posted reads 1000 the tasks
                // already run and those still pending must add up to 1000.
                ++posted;
            }
        });
    }
    HeadlessDriver driver;
    // Frames run while the other threads post.
    while (posted.load() < 1000) driver.runFrames(1);
    for (auto& th : threads) th.join();
    EXPECT_EQ(d->getScheduler()->pendingMainThreadTasks(), 1000u - ran.size());
    driver.runFrames(1);
    ASSERT_EQ(ran.size(), 1000u);
    EXPECT_EQ(d->getScheduler()->pendingMainThreadTasks(), 0u);
    EXPECT_TRUE(allOnMain);
    // Each thread's tasks keep their order.
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int v : ran)
            if (v / 1000 == t) {
                EXPECT_GT(v, last);
                last = v;
            }
    }
    d->reset();
}
