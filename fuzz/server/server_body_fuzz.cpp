// The JSON bodies (a display name, a ticket's board): a name that reads keeps every rule.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "request_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        std::string name = server::parseNameBody(text);
        if (name.empty() || name.size() > server::kMaxNameLength || name.front() == ' ' || name.back() == ' ') {
            __builtin_trap();
        }
    } catch (const server::ApiError&) {
    }
    try {
        server::parseTicketBody(text);
    } catch (const server::ApiError&) {
    }
    return 0;
}
