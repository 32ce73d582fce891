#pragma once
// The desktop's way to the leaderboard server: an HttpTransport whose requests are sent one
// after another by a thread of its own over the blocking client, so the game's frames never
// wait on the network. Plain http:// (loopback, or a proxy that ends TLS).

#include <condition_variable>
#include <deque>
#include <memory>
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
    // Requests still waiting are not sent. May run on the transport's own thread (the last
    // owner let go in an answer's callback): the thread then ends after that callback.
    ~ThreadTransport() override;

    std::string server() const override { return baseUrl_; }
    void send(services::HttpRequest request, std::function<void(services::HttpResponse)> done) override;

private:
    // What the thread works on; the thread keeps it alive, so it may outlive the transport.
    struct State {
        State(const std::string& url, int timeoutSeconds) : client(url, timeoutSeconds) {}
        HttpClient client;
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::pair<services::HttpRequest, std::function<void(services::HttpResponse)>>> queue;
        bool stopping = false;
    };
    static void serve(const std::shared_ptr<State>& state);

    std::string baseUrl_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace kavaroo
