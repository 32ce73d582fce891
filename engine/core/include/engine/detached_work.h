#pragma once
// Work on a thread of its own that nobody joins. The future is ready as soon as the work is
// done, so waiting for it never waits for the thread's own exit, and dropping a ready one
// costs nothing: the frame that starts new work does not join the threads of earlier work
// (a std::async future joins its thread when it goes, tens of microseconds a thread).
// Whoever starts work that reads shared state waits for its future before that state goes.
// The work and what it holds are let go before the future is made ready, so once a waiter
// sees it ready, the thread touches nothing of the game's any more.

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace engine {

inline std::future<void> runDetached(std::function<void()> work) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([done, work = std::move(work)]() mutable {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        work = nullptr;
        if (failure)
            done->set_exception(failure);
        else
            done->set_value();
    }).detach();
    return finished;
}

}  // namespace engine
