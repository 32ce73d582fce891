// A board's answer from the server: whatever it holds, reading it never fails otherwise than by
// saying it does not read, and every name it gives is one the screen can draw in its column.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "board_answer.h"
#include "pixel_font.h"

namespace {

void checkShown(const gpg::detail::BoardRow& row) {
    if (row.name.empty() || row.name.size() > gpg::detail::kShownNameLength) __builtin_trap();
    for (char c : row.name)
        if (!services::detail::hasGlyph(c)) __builtin_trap();
    if (row.rank < 1 || row.miles < 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (auto answer = gpg::detail::readBoardAnswer(body)) {
        for (const auto& row : answer->entries) checkShown(row);
        for (const auto& row : answer->around) checkShown(row);
        if (answer->you && *answer->you) checkShown(**answer->you);
    }
    return 0;
}
