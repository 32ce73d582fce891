// A board page's cursor: one that reads writes back as the same text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "request_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        server::BoardCursor c = server::parseCursor(text);
        server::BoardEntry e;
        e.distance = c.distance;
        e.reachedAt = c.reachedAt;
        e.runId = c.runId;
        if (server::parseCursor(server::cursorText(e)).runId != c.runId) __builtin_trap();
    } catch (const server::ApiError&) {
    }
    return 0;
}
