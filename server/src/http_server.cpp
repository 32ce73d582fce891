/*
 * Bridges libmicrohttpd's C callbacks to one HttpHandler. For each request onUri makes an
 * Exchange, onRequest is called repeatedly to fill it with headers and body, and the handler is
 * then run once. An answer given at once is queued in the same call; a later one resumes the
 * suspended connection, which brings onRequest back to queue it. onCompleted frees the library's
 * hold on the Exchange.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

namespace server {

// The name has to be given in lower case, as collectHeader stores it. A missing header gives the
// shared empty string, so callers cannot tell it from an empty one, and the reference stays valid
// either way.
const std::string& HttpRequest::header(const std::string& lowerName) const {
    static const std::string none;
    auto it = headers.find(lowerName);
    return it == headers.end() ? none : it->second;
}

// The library keeps a raw pointer to this, handed to onRequest as cls, so it has to stay at one
// address until the daemon has stopped.
struct HttpServer::State {
    HttpSettings settings;
    HttpHandler handler;
};

namespace {

// One request on a connection, from its headers to its answer. Shared with the handler's
// Respond, which may outlive the call that dispatched it.
struct Exchange {
    // Null until onRequest's first call, which is how that call is told from the later ones.
    MHD_Connection* connection = nullptr;
    HttpRequest request;
    bool tooLarge = false;
    bool dispatched = false;
    // Guards the three fields below, which the connection's thread and the answering thread both
    // touch.
    std::mutex mutex;
    bool suspended = false;
    bool answered = false;
    HttpResponse response;
};

// The library's per-request context is a bare void*, so this small heap object carries the
// shared_ptr through it.
struct ExchangeSlot {
    std::shared_ptr<Exchange> exchange;
};

MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* request = static_cast<HttpRequest*>(cls);
    std::string name = key;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // A header sent twice keeps its last value.
    request->headers[name] = value ? value : "";
    return MHD_YES;
}

std::string clientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return "unknown";
    // Stays "unknown" for an address family other than the two below.
    char text[INET6_ADDRSTRLEN] = "unknown";
    const sockaddr* a = info->client_addr;
    if (a->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    } else if (a->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
    }
    return text;
}

MHD_Result queue(MHD_Connection* connection, const HttpResponse& r) {
    MHD_Response* response =
        MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    if (!r.contentType.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
    for (const auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
    // Gives up only our reference; a queued response is kept by the connection until it is sent.
    MHD_destroy_response(response);
    return result;
}

HttpResponse tooLarge(std::size_t limit) {
    HttpResponse r;
    r.status = 413;
    r.body = "{\"error\":\"too_large\",\"message\":\"the body is longer than " + std::to_string(limit) + " bytes\"}";
    // The rest of the body may still be on the wire, so the connection is not reused for another
    // request.
    r.headers.emplace_back("Connection", "close");
    return r;
}

MHD_Result onRequest(void* cls, MHD_Connection* connection, const char*, const char* method, const char*,
                     const char* upload, size_t* uploadSize, void** context) {
    auto* state = static_cast<HttpServer::State*>(cls);
    auto* slot = static_cast<ExchangeSlot*>(*context);
    if (!slot) return MHD_NO;  // the URI callback below always makes one
    if (!slot->exchange->connection) {
        // The headers are in: refuse an announced body past the cap before reading a byte of it.
        Exchange& x = *slot->exchange;
        x.connection = connection;
        x.request.method = method;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, collectHeader, &x.request);
        const std::string& length = x.request.header("content-length");
        if (!length.empty()) {
            char* end = nullptr;
            unsigned long long n = std::strtoull(length.c_str(), &end, 10);
            // Text after the digits counts as too large, as does a number past the range, which
            // strtoull turns into its largest value: "12x" stops at the x and is refused.
            if (*end != '\0' || n > state->settings.maxBody) x.tooLarge = true;
        }
        if (x.tooLarge) return queue(connection, tooLarge(state->settings.maxBody));
        x.request.address = clientAddress(connection);
        return MHD_YES;
    }
    std::shared_ptr<Exchange> x = slot->exchange;
    // The body arrives in pieces, and setting the size to 0 tells the library that a piece was
    // taken. This check also covers bodies without a Content-Length: with a cap of 524288, 500000
    // bytes held and 30000 more make 530000, so the piece and all after it are dropped and the 413
    // follows at the end.
    if (*uploadSize > 0) {
        if (x->request.body.size() + *uploadSize > state->settings.maxBody) x->tooLarge = true;
        if (!x->tooLarge) x->request.body.append(upload, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    if (x->tooLarge) return queue(connection, tooLarge(state->settings.maxBody));
    // A resumed connection comes through here again with no upload data; the flag keeps the
    // handler from running twice.
    if (!x->dispatched) {
        x->dispatched = true;
        // The mutex is not held during this call, because a handler that answers at once locks it
        // in the lambda. The captured x keeps the Exchange alive until the last copy of Respond is
        // gone.
        state->handler(x->request, [x](HttpResponse response) {
            std::lock_guard lock(x->mutex);
            if (x->answered) return;
            x->answered = true;
            x->response = std::move(response);
            // If the handler answers before the connection is suspended there is nothing to
            // resume: the call that dispatched it finds answered set and queues the response
            // itself.
            if (x->suspended) {
                x->suspended = false;
                MHD_resume_connection(x->connection);
            }
        });
    }
    // One lock spans the check and the suspension. Otherwise an answer could slip in between, see
    // suspended still false, and leave the connection waiting for a resume that never comes.
    std::lock_guard lock(x->mutex);
    if (x->answered) return queue(connection, x->response);
    // The answer comes later from another thread; until then the connection waits aside.
    x->suspended = true;
    MHD_suspend_connection(connection);
    return MHD_YES;
}

// Called first with the request's target as it came, undecoded: the path and the query are
// split here, and the query is read by our own parser.
void* onUri(void*, const char* uri, MHD_Connection*) {
    // The returned slot becomes *context in onRequest and onCompleted.
    auto* slot = new ExchangeSlot{std::make_shared<Exchange>()};
    std::string target = uri ? uri : "/";
    std::size_t mark = target.find('?');
    // "/a?b=1" gives path "/a" and query "b=1"; without a '?' find returns npos and the path is
    // the whole target.
    slot->exchange->request.path = target.substr(0, mark);
    if (mark != std::string::npos) slot->exchange->request.query = target.substr(mark + 1);
    return slot;
}

void onCompleted(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    // Drops only the library's share; a Respond still held elsewhere keeps the Exchange itself.
    delete static_cast<ExchangeSlot*>(*context);
    *context = nullptr;
}

}  // namespace

HttpServer::HttpServer(const HttpSettings& settings, HttpHandler handler)
    : state_(std::make_unique<State>(State{settings, std::move(handler)})) {
    sockaddr_in6 address6{};
    sockaddr_in address4{};
    const sockaddr* address = nullptr;
    // Only numeric addresses pass, IPv4 tried before IPv6; a host name such as "localhost" matches
    // neither and throws.
    if (inet_pton(AF_INET, settings.bind.c_str(), &address4.sin_addr) == 1) {
        address4.sin_family = AF_INET;
        address4.sin_port = htons(static_cast<uint16_t>(settings.port));
        address = reinterpret_cast<const sockaddr*>(&address4);
    } else if (inet_pton(AF_INET6, settings.bind.c_str(), &address6.sin6_addr) == 1) {
        address6.sin6_family = AF_INET6;
        address6.sin6_port = htons(static_cast<uint16_t>(settings.port));
        address = reinterpret_cast<const sockaddr*>(&address6);
    } else {
        throw std::runtime_error("--bind " + settings.bind + " is no IP address");
    }
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG | MHD_USE_TURBO;
    if (address->sa_family == AF_INET6) flags |= MHD_USE_IPv6;
    daemon_ = MHD_start_daemon(flags, static_cast<uint16_t>(settings.port), nullptr, nullptr, &onRequest, state_.get(),
                               MHD_OPTION_SOCK_ADDR, address, MHD_OPTION_THREAD_POOL_SIZE,
                               static_cast<unsigned>(std::max(1, settings.threads)), MHD_OPTION_CONNECTION_TIMEOUT,
                               static_cast<unsigned>(settings.idleSeconds), MHD_OPTION_CONNECTION_LIMIT,
                               static_cast<unsigned>(settings.maxConnections), MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u,
                               MHD_OPTION_URI_LOG_CALLBACK, &onUri, nullptr, MHD_OPTION_NOTIFY_COMPLETED, &onCompleted,
                               nullptr, MHD_OPTION_END);
    if (!daemon_) {
        throw std::runtime_error("cannot listen on " + settings.bind + ":" + std::to_string(settings.port));
    }
    // With port 0 the kernel picks the port, so the real one is asked for here.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : settings.port;
}

HttpServer::~HttpServer() {
    // Returns once the library's threads have ended, and runs before state_ is destroyed, so no
    // callback reaches a freed State.
    MHD_stop_daemon(daemon_);
}

}  // namespace server
