// The Authorization header: what reads is a 32-digit id and a 64-digit token, nothing else.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "request_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto c = server::parseAuthorization(text);
        if (c && (!server::isHexId(c->playerId, 32) || !server::isHexId(c->token, 64))) __builtin_trap();
    } catch (const server::ApiError&) {
    }
    return 0;
}
