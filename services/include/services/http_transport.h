#pragma once
// How the game's online parts reach the leaderboard server: one request at a time is handed to
// the transport of the program (the desktop's sockets, the page's fetch), which answers later.
// The game's code never opens a connection itself, so the same online code runs on every build
// and a test can answer in its stead.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace services {

struct HttpRequest {
    std::string method;  // "GET", "POST", "PUT"
    std::string path;    // "/boards/daily?period=day", relative to the transport's server
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct HttpResponse {
    // 0: no answer from the server (no network, refused, timed out, unreadable answer);
    // `error` then says why.
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string error;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // The server's address ("http://127.0.0.1:8640"), as shown to the player and logged.
    virtual std::string server() const = 0;
    // Sends `request`; `done` is called exactly once, later (never from inside send), on any
    // thread: on the page it is the main thread, from the browser's event loop.
    virtual void send(HttpRequest request, std::function<void(HttpResponse)> done) = 0;
};

// The program's transport, set at launch when it was given a server; null (the start): the game
// is offline and keeps its boards locally.
void setHttpTransport(std::shared_ptr<HttpTransport> transport);
std::shared_ptr<HttpTransport> httpTransport();

}  // namespace services
