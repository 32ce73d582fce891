/*
 * Keeps one shared HTTP transport behind a mutex; readers get their own shared_ptr, so a transport
 * in use outlives its replacement.
 */
#include "services/http_transport.h"

#include <mutex>

namespace services {

namespace {
std::mutex transportMutex;
std::shared_ptr<HttpTransport> current;
}  // namespace

void setHttpTransport(std::shared_ptr<HttpTransport> transport) {
    std::lock_guard<std::mutex> lock(transportMutex);
    current = std::move(transport);
}

std::shared_ptr<HttpTransport> httpTransport() {
    std::lock_guard<std::mutex> lock(transportMutex);
    return current;
}

}  // namespace services
