#pragma once
// A blocking HTTP/1.1 client for one host, over one kept-alive connection that it opens again
// when the server closed it. Plain http:// only: the server's tests, its benchmark and the
// game's online backend talk to it on loopback or through a TLS-ending proxy.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace kavaroo {

struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    const std::string& header(const std::string& lowerName) const;
};

class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HttpClient {
public:
    // "http://127.0.0.1:8640" (a host name is looked up); throws HttpError for anything else.
    explicit HttpClient(const std::string& baseUrl, int timeoutSeconds = 30);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Throws HttpError when the server cannot be reached or its answer does not read.
    HttpReply request(const std::string& method, const std::string& target, const std::string& body = "",
                      const std::vector<std::pair<std::string, std::string>>& headers = {});

private:
    void connectSocket();
    void closeSocket();
    bool exchange(const std::string& bytes, HttpReply& reply);

    std::string host_;
    std::string port_;
    int timeoutSeconds_;
    int fd_ = -1;
};

}  // namespace kavaroo
