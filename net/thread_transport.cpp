#include "thread_transport.h"

namespace kavaroo {

ThreadTransport::ThreadTransport(std::string baseUrl, int timeoutSeconds)
    : baseUrl_(std::move(baseUrl)), client_(baseUrl_, timeoutSeconds), thread_([this] { serve(); }) {}

ThreadTransport::~ThreadTransport() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ThreadTransport::send(services::HttpRequest request, std::function<void(services::HttpResponse)> done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.emplace_back(std::move(request), std::move(done));
    }
    wake_.notify_all();
}

void ThreadTransport::serve() {
    for (;;) {
        std::pair<services::HttpRequest, std::function<void(services::HttpResponse)>> next;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Requests still waiting at the end are not sent: the program is closing.
            if (stopping_) return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        services::HttpResponse response;
        try {
            HttpReply reply = client_.request(next.first.method, next.first.path, next.first.body, next.first.headers);
            response.status = reply.status;
            response.headers = std::move(reply.headers);
            response.body = std::move(reply.body);
        } catch (const HttpError& e) {
            response.error = e.what();
        }
        next.second(std::move(response));
    }
}

}  // namespace kavaroo
