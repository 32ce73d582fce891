#pragma once
// Work on a thread of its own that nobody joins. The future is ready as soon as the work is
// done, so waiting for it never waits for the thread's own exit, and dropping a ready one
// costs nothing: the frame that starts new work does not join the threads of earlier work
// (a std::async future joins its thread when it goes, tens of microseconds a thread).
// Whoever starts work that reads shared state waits for its future before that state goes.

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace engine {

inline std::future<void> runDetached(std::function<void()> work) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([done, work = std::move(work)] {
        try {
            work();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    }).detach();
    return finished;
}

}  // namespace engine
