#pragma once
// The HTTP front: libmicrohttpd on epoll, a few threads each serving many connections, so that
// idle keep-alive connections cost a socket and a little memory, never a thread. A handler may
// answer later from another thread (a run waiting for its replay): its connection is suspended
// meanwhile and holds no thread either.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct MHD_Daemon;

namespace server {

struct HttpRequest {
    std::string method;
    std::string path;
    std::string query;                           // after '?', undecoded
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string address;  // the client's IP address

    const std::string& header(const std::string& lowerName) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

using Respond = std::function<void(HttpResponse)>;
// Calls `respond` exactly once, now or later, from any thread.
using HttpHandler = std::function<void(const HttpRequest&, Respond)>;

struct HttpSettings {
    std::string bind = "127.0.0.1";
    int port = 8640;  // 0: any free port (port() tells)
    int threads = 4;
    std::size_t maxBody = 512 * 1024;  // longer bodies are answered 413 unread
    int idleSeconds = 30;              // an idle keep-alive connection is closed after this
    int maxConnections = 4096;
};

class HttpServer {
public:
    // Listens at once; throws std::runtime_error when it cannot.
    HttpServer(const HttpSettings& settings, HttpHandler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    int port() const { return port_; }

    struct State;  // what libmicrohttpd's callbacks reach

private:
    std::unique_ptr<State> state_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
};

}  // namespace server
