#pragma once
// A request the server refuses: the HTTP status, a stable code for programs and a sentence for
// people. docs/server-api.md lists every one.

#include <stdexcept>
#include <string>

namespace server {

class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string code, const std::string& message, int retryAfterSeconds = 0)
        : std::runtime_error(message), status_(status), code_(std::move(code)), retryAfter_(retryAfterSeconds) {}
    int status() const { return status_; }
    const std::string& code() const { return code_; }
    int retryAfter() const { return retryAfter_; }

private:
    int status_;
    std::string code_;
    int retryAfter_;
};

}  // namespace server
