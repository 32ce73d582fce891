#pragma once
// The desktop's way to the leaderboard server: an HttpTransport whose requests are sent one
// after another by a thread of its own over the blocking client, so the game's frames never
// wait on the network. Plain http:// (loopback, or a proxy that ends TLS).

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "http_client.h"
#include "services/http_transport.h"

namespace kavaroo {

class ThreadTransport : public services::HttpTransport {
public:
    // Throws HttpError for an address the client does not speak. `timeoutSeconds` bounds each
    // request; a server that does not answer in it is no answer (status 0).
    explicit ThreadTransport(std::string baseUrl, int timeoutSeconds = 5);
    ~ThreadTransport() override;

    std::string server() const override { return baseUrl_; }
    void send(services::HttpRequest request, std::function<void(services::HttpResponse)> done) override;

private:
    void serve();

    std::string baseUrl_;
    HttpClient client_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<services::HttpRequest, std::function<void(services::HttpResponse)>>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace kavaroo
