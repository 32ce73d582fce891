#pragma once
// The page's way to the leaderboard server: each request goes out through the browser's fetch
// (web/page/js/server.js), and the page's script hands the answer back by the request's number
// (kavaroo_fetch_answer in page_exports.cpp). The browser does the networking; this keeps the
// requests in flight and calls each one's `done` once, from the browser's event loop.

#include <functional>
#include <map>
#include <string>

#include "services/http_transport.h"

namespace web {

class FetchTransport : public services::HttpTransport {
public:
    // Starts the browser's fetch of `request` (the page's script); its answer comes later
    // through answer(id, ...), never from inside this call.
    using StartFetch = std::function<void(int id, const services::HttpRequest& request)>;

    // `server`: the server's origin ("https://board.example:8640"), as the page checked it.
    FetchTransport(std::string server, StartFetch start);

    std::string server() const override { return server_; }
    void send(services::HttpRequest request, std::function<void(services::HttpResponse)> done) override;

    // The browser's answer to request `id`: calls that request's `done`, once; an id not in
    // flight (answered already, or never sent) is ignored and false returned.
    bool answer(int id, services::HttpResponse response);
    // Requests sent and not answered yet.
    std::size_t inFlight() const { return waiting_.size(); }

private:
    std::string server_;
    StartFetch start_;
    int next_ = 1;
    std::map<int, std::function<void(services::HttpResponse)>> waiting_;
};

// The headers as the page's script passes them, one "name: value" a line, into a response's
// map (names in lower case; a line without a colon is skipped).
std::map<std::string, std::string> headersFromLines(const std::string& lines);
// A request's headers as such lines, for the script.
std::string headerLines(const services::HttpRequest& request);

}  // namespace web
