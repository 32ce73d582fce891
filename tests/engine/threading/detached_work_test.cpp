// Work on a thread nobody joins: once its future is ready, the thread holds nothing of the
// work's any more, so whoever waited may tear down what the work held on to.

#include "engine/detached_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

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

TEST(DetachedWork, WhatTheWorkHoldsIsGoneWhenItsFutureIsReady) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "work that throws" : "work that returns");
        std::atomic<bool> gone{false};
        auto held = std::make_shared<SlowToGo>(&gone);
        std::future<void> done = engine::runDetached([held = std::move(held), fails] {
            if (fails) throw std::runtime_error("no");
        });
        if (fails)
            EXPECT_THROW(done.get(), std::runtime_error);
        else
            done.get();
        EXPECT_TRUE(gone.load());
    }
}

}  // namespace
