/*
 * Speaks HTTP/1.1 over one blocking socket. The constructor splits the address into host and port,
 * request() builds the bytes to send, and exchange() writes them and collects one answer. They
 * share fd_: negative means there is no connection, and a finished exchange leaves it open for the
 * next request unless the server said close or the body's length was unknown. exchange() returns
 * false when the connection gave nothing back, which request() may retry, and throws HttpError for
 * other failures. Nothing here locks, so one thread uses a client at a time.
 */
#include "http_client.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace kavaroo {

const std::string& HttpReply::header(const std::string& lowerName) const {
    // Static, so that a missing name can return a reference that stays valid. A missing header and
    // an empty one look the same to the caller.
    static const std::string none;
    auto it = headers.find(lowerName);
    return it == headers.end() ? none : it->second;
}

HttpClient::HttpClient(const std::string& baseUrl, int timeoutSeconds) : timeoutSeconds_(timeoutSeconds) {
    const std::string scheme = "http://";
    if (baseUrl.compare(0, scheme.size(), scheme) != 0) throw HttpError("not an http:// address: " + baseUrl);
    std::string rest = baseUrl.substr(scheme.size());
    rest = rest.substr(0, rest.find('/'));
    std::size_t colon = rest.rfind(':');
    // The colons inside an IPv6 address are not a port's: "[::1]" ends in a bracket and gets port
    // 80, while "[::1]:8640" splits at its last colon. back() is reached only after a colon was
    // found, so rest is not empty there.
    if (colon == std::string::npos || rest.back() == ']') {
        host_ = rest;
        port_ = "80";
    } else {
        host_ = rest.substr(0, colon);
        port_ = rest.substr(colon + 1);
    }
    // getaddrinfo takes an IPv6 address without its brackets.
    if (host_.size() > 2 && host_.front() == '[' && host_.back() == ']') host_ = host_.substr(1, host_.size() - 2);
    if (host_.empty() || port_.empty()) throw HttpError("no host and port in " + baseUrl);
}

HttpClient::~HttpClient() {
    closeSocket();
}

void HttpClient::closeSocket() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the socket as gone, so a second call does nothing and request() knows it has to
    // connect.
    fd_ = -1;
}

void HttpClient::connectSocket() {
    // The zeroed family asks for IPv4 and IPv6 addresses alike; the loop below keeps the first
    // that connects.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = getaddrinfo(host_.c_str(), port_.c_str(), &hints, &found); rc != 0) {
        throw HttpError("cannot look up " + host_ + ": " + gai_strerror(rc));
    }
    std::string why = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // Set before connect(), because on Linux the send timeout bounds the connecting too.
        timeval tv{timeoutSeconds_, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            fd_ = fd;
            break;
        }
        // Read before close(), which may overwrite errno. The error thrown in the end tells of the
        // last address whose connect failed.
        why = std::strerror(errno);
        ::close(fd);
    }
    freeaddrinfo(found);
    if (fd_ < 0) throw HttpError("cannot connect to " + host_ + ":" + port_ + ": " + why);
}

bool HttpClient::exchange(const std::string& bytes, HttpReply& reply) {
    // A server may answer before it read the whole body (413 for one too long): then the
    // rest is not sent and the answer is read.
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd pfd{fd_, POLLOUT | POLLIN, 0};
        if (::poll(&pfd, 1, timeoutSeconds_ * 1000) <= 0) throw HttpError("the server stopped reading");
        if (pfd.revents & POLLIN) break;
        // MSG_DONTWAIT returns to poll() instead of blocking on a full buffer, so an early answer
        // is noticed. MSG_NOSIGNAL makes a closed connection an error here instead of a SIGPIPE
        // that would end the process.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0 && sent == 0) return false;  // a kept-alive connection the server had closed
        if (n <= 0) throw HttpError("the server closed the connection mid-request");
        sent += static_cast<std::size_t>(n);
    }
    std::string in;
    char buffer[16384];
    std::size_t headerEnd = std::string::npos;
    long long length = -1;
    bool closeAfter = false;
    for (;;) {
        // The 4 is the blank line's "\r\n\r\n": with headerEnd at 40 and a length of 10, the
        // answer is complete at 54 bytes.
        if (headerEnd != std::string::npos && length >= 0 &&
            in.size() >= headerEnd + 4 + static_cast<std::size_t>(length)) {
            break;
        }
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // A receive timeout lands here too, as EAGAIN.
        if (n < 0) throw HttpError(std::string("no answer from the server: ") + std::strerror(errno));
        if (n == 0) {
            if (in.empty()) return false;  // a kept-alive connection the server had closed
            // Without a Content-Length the body runs until the server closes, so this close is its
            // regular end.
            if (headerEnd != std::string::npos && length < 0) break;
            throw HttpError("the server closed the connection mid-answer");
        }
        in.append(buffer, static_cast<std::size_t>(n));
        // Searches all that has come so far, since the blank line may be split between two reads.
        // Once found, the headers are not parsed again.
        if (headerEnd == std::string::npos && (headerEnd = in.find("\r\n\r\n")) != std::string::npos) {
            std::size_t lineEnd = in.find("\r\n");
            std::string status = in.substr(0, lineEnd);
            // The shortest status line accepted is like "HTTP/1.1 200": 12 characters, with the
            // number starting at index 9.
            if (status.compare(0, 5, "HTTP/") != 0 || status.size() < 12) throw HttpError("not an HTTP answer");
            reply.status = std::atoi(status.c_str() + 9);
            std::size_t at = lineEnd + 2;
            while (at < headerEnd) {
                std::size_t end = in.find("\r\n", at);
                std::string line = in.substr(at, end - at);
                at = end + 2;
                std::size_t colon = line.find(':');
                if (colon == std::string::npos) continue;
                std::string name = line.substr(0, colon);
                std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
                std::string value = line.substr(colon + 1);
                // A value of nothing but spaces finds no position, and erase() then empties it.
                value.erase(0, value.find_first_not_of(' '));
                reply.headers[name] = value;
            }
            if (!reply.header("content-length").empty()) length = std::atoll(reply.header("content-length").c_str());
            // Otherwise a 204 without a Content-Length would be read until the server closed or
            // the timeout threw.
            if (reply.status == 204 || reply.status == 304 || reply.status < 200) length = 0;  // never a body
            closeAfter = reply.header("connection") == "close";
        }
    }
    reply.body = in.substr(headerEnd + 4, length >= 0 ? static_cast<std::size_t>(length) : std::string::npos);
    if (closeAfter || length < 0) closeSocket();
    return true;
}

HttpReply HttpClient::request(const std::string& method, const std::string& target, const std::string& body,
                              const std::vector<std::pair<std::string, std::string>>& headers) {
    std::string bytes = method + " " + target + " HTTP/1.1\r\nHost: " + host_ + "\r\n";
    for (const auto& [name, value] : headers) bytes += name + ": " + value + "\r\n";
    // An empty POST or PUT still states a length of 0, so the server does not have to guess
    // whether a body follows.
    if (!body.empty() || method == "POST" || method == "PUT")
        bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    bytes += "\r\n";
    bytes += body;
    // One retry on a fresh connection: the server may have closed an idle kept-alive one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Only a reused connection earns the second attempt: when a new one gives nothing, the
        // loop ends and the error is thrown.
        bool fresh = fd_ < 0;
        if (fresh) connectSocket();
        HttpReply reply;
        if (exchange(bytes, reply)) return reply;
        closeSocket();
        if (fresh) break;
    }
    throw HttpError("the server closed the connection");
}

}  // namespace kavaroo
