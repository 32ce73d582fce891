// The query string and the board request read from it: any bytes read or refused (ApiError).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "request_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        server::QueryMap query = server::parseQuery(text);
        for (const char* board : {"distance", "daily"}) {
            server::BoardRequest r = server::parseBoardRequest(board, query, 20823);
            if (r.limit < 1 || r.limit > server::kMaxBoardLimit || r.around < 0 || r.around > server::kMaxAround) {
                __builtin_trap();
            }
        }
    } catch (const server::ApiError&) {
    }
    return 0;
}
