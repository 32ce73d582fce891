#include "board_answer.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "pixel_font.h"

namespace gpg::detail {
namespace {

using nlohmann::json;

// Beyond any real run or any board's length, well inside what the layout fits when scaled.
constexpr int64_t kMaxNumber = 1'000'000'000'000;
// A cursor is a few dozen characters; a longer one is not the server's.
constexpr size_t kMaxCursorLength = 512;

std::optional<int64_t> integerIn(const json& value, int64_t low, int64_t high) {
    if (value.is_number_unsigned()) {
        const uint64_t n = value.get<uint64_t>();
        if (n > static_cast<uint64_t>(high) || static_cast<int64_t>(n) < low) return std::nullopt;
        return static_cast<int64_t>(n);
    }
    if (value.is_number_integer()) {
        const int64_t n = value.get<int64_t>();
        if (n < low || n > high) return std::nullopt;
        return n;
    }
    return std::nullopt;
}

// A text field that may be missing or null (read as empty).
std::optional<std::string> optionalText(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::string();
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<BoardRow> readRow(const json& entry) {
    if (!entry.is_object()) return std::nullopt;
    auto rank = entry.find("rank"), distance = entry.find("distance");
    if (rank == entry.end() || distance == entry.end()) return std::nullopt;
    std::optional<int64_t> r = integerIn(*rank, 1, kMaxNumber), miles = integerIn(*distance, 0, kMaxNumber);
    std::optional<std::string> player = optionalText(entry, "player"), name = optionalText(entry, "name");
    if (!r || !miles || !player || !name) return std::nullopt;
    return BoardRow{*r, *player, shownName(*name, *player), *miles};
}

// A list of entries; a missing key reads as none when `required` is false.
bool readRows(const json& answer, const char* key, bool required, std::vector<BoardRow>& out) {
    auto it = answer.find(key);
    if (it == answer.end()) return !required;
    if (!it->is_array()) return false;
    for (const json& entry : *it) {
        std::optional<BoardRow> row = readRow(entry);
        if (!row) return false;
        out.push_back(std::move(*row));
    }
    return true;
}

}  // namespace

std::optional<BoardAnswer> readBoardAnswer(std::string_view body) {
    if (body.size() > kMaxAnswerBytes) return std::nullopt;
    const json answer = json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    if (!answer.is_object()) return std::nullopt;  // also what did not parse (discarded)
    BoardAnswer out;
    if (!readRows(answer, "entries", true, out.entries) || !readRows(answer, "around", false, out.around))
        return std::nullopt;
    if (auto you = answer.find("you"); you != answer.end()) {
        if (you->is_null()) {
            out.you.emplace(std::nullopt);
        } else {
            std::optional<BoardRow> row = readRow(*you);
            if (!row) return std::nullopt;
            out.you.emplace(std::move(row));
        }
    }
    if (auto next = answer.find("next"); next != answer.end() && !next->is_null()) {
        if (!next->is_string() || next->get_ref<const std::string&>().size() > kMaxCursorLength) return std::nullopt;
        out.next = next->get<std::string>();
    }
    return out;
}

std::string shownName(std::string_view name, std::string_view player) {
    std::string shown;
    for (char c : name) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Printable ASCII the overlays' font has; a name's UTF-8 bytes are none of it.
        if (static_cast<unsigned char>(c) < 0x80 && std::isprint(static_cast<unsigned char>(c)) &&
            services::detail::hasGlyph(upper))
            shown += upper;
    }
    // Spaces at either end (or left by dropped characters) would only shift the column.
    const size_t first = shown.find_first_not_of(' ');
    shown = first == std::string::npos ? std::string() : shown.substr(first, shown.find_last_not_of(' ') - first + 1);
    if (shown.empty()) {
        std::string id;
        for (char c : player) {
            if (id.size() == 4) break;
            if (std::isalnum(static_cast<unsigned char>(c)))
                id += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return id.empty() ? "PLAYER" : "PLAYER " + id;
    }
    if (shown.size() > kShownNameLength) shown = shown.substr(0, kShownNameLength - 2) + "..";
    return shown;
}

}  // namespace gpg::detail
