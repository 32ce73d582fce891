/*
 * Hands requests from any thread to one worker that runs them in order over a blocking client.
 * send() queues under the mutex and wakes serve(), which takes one entry, makes the request
 * without the lock and calls the callback on the worker thread. The State is shared by both sides,
 * so the worker can finish even after the transport is gone.
 */
#include "thread_transport.h"

namespace kavaroo {

// The thread captures the shared state and not `this`. thread_ is declared last, so the state is
// complete before serve() runs.
ThreadTransport::ThreadTransport(std::string baseUrl, int timeoutSeconds)
    : baseUrl_(std::move(baseUrl)),
      state_(std::make_shared<State>(baseUrl_, timeoutSeconds)),
      thread_([state = state_] { serve(state); }) {}

ThreadTransport::~ThreadTransport() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
        // Callbacks of the dropped requests are not called.
        state_->queue.clear();
    }
    state_->wake.notify_all();
    // A thread cannot join itself.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void ThreadTransport::send(services::HttpRequest request, std::function<void(services::HttpResponse)> done) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->queue.emplace_back(std::move(request), std::move(done));
    }
    state_->wake.notify_all();
}

void ThreadTransport::serve(const std::shared_ptr<State>& state) {
    for (;;) {
        std::pair<services::HttpRequest, std::function<void(services::HttpResponse)>> next;
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
            if (state->stopping) return;
            next = std::move(state->queue.front());
            state->queue.pop_front();
        }
        // The lock is released by now, so send() does not wait for the network.
        services::HttpResponse response;
        try {
            HttpReply reply =
                state->client.request(next.first.method, next.first.path, next.first.body, next.first.headers);
            response.status = reply.status;
            response.headers = std::move(reply.headers);
            response.body = std::move(reply.body);
        } catch (const HttpError& e) {
            response.error = e.what();
        }
        // The callback may let go of the transport's last owner: nothing of the transport is
        // touched after it, only the state.
        std::function<void(services::HttpResponse)> done = std::move(next.second);
        next = {};
        done(std::move(response));
    }
}

}  // namespace kavaroo
