/*
 * Pairs each answer with the request it belongs to. Sending files the callback under a new number
 * and passes that number out with the request; answering with the number takes the callback out
 * and runs it. Header helpers convert between a request's headers and plain lines of text.
 */
#include "fetch_transport.h"

#include <cctype>
#include <sstream>
#include <utility>

namespace web {

FetchTransport::FetchTransport(std::string server, StartFetch start)
    : server_(std::move(server)), start_(std::move(start)) {}

void FetchTransport::send(services::HttpRequest request, std::function<void(services::HttpResponse)> done) {
    const int id = next_++;
    // Filed before start_ runs, so an answer given from inside start_ would already find its
    // callback.
    waiting_.emplace(id, std::move(done));
    start_(id, request);
}

bool FetchTransport::answer(int id, services::HttpResponse response) {
    const auto it = waiting_.find(id);
    if (it == waiting_.end()) return false;
    // Out of the table before the call: `done` may send the next request at once.
    std::function<void(services::HttpResponse)> done = std::move(it->second);
    waiting_.erase(it);
    done(std::move(response));
    return true;
}

namespace {
std::string trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}
}  // namespace

std::map<std::string, std::string> headersFromLines(const std::string& lines) {
    std::map<std::string, std::string> headers;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        // Splits at the first colon only, so "a: b:c" gives "a" the value "b:c".
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = trimmed(line.substr(0, colon));
        if (name.empty()) continue;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Names are lower case by now, so "ETag" and "etag" share one entry and the later line
        // wins.
        headers[name] = trimmed(line.substr(colon + 1));
    }
    return headers;
}

std::string headerLines(const services::HttpRequest& request) {
    std::string lines;
    for (const auto& [name, value] : request.headers) lines += name + ": " + value + "\n";
    return lines;
}

}  // namespace web
