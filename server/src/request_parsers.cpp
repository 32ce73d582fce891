/*
 * Turns the raw text of a request into typed values, and answers input it refuses with an
 * ApiError: 400, 401 for the Authorization header, or 404 for an unknown board. A query string
 * goes through parseQuery first, and parseBoardRequest then reads the decoded map. Both JSON
 * bodies pass parseJsonObject before a field is looked at. cursorText and parseCursor are a pair:
 * a change to the format of one needs the same change in the other. Nothing is kept between calls.
 */
#include "request_parsers.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace server {
namespace {

constexpr std::size_t kMaxQueryKeys = 16;
constexpr std::size_t kMaxQueryValue = 256;
constexpr std::size_t kMaxJsonBody = 1024;

ApiError badRequest(const std::string& code, const std::string& message) {
    return ApiError(400, code, message);
}

// Takes both cases, unlike isHexId. The -1 has to be checked before two digits are combined.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Runs on a key or a value already split off, so an escaped '&' or '=' (%26, %3D) stays data and
// separates nothing.
std::string percentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: in "ab%2" the '%' is at 2 and 2 + 2 >= 4, so
            // it is refused before any read past the end.
            if (i + 2 >= s.size()) throw badRequest("bad_query", "a % escape is cut short");
            int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi < 0 || lo < 0) throw badRequest("bad_query", "a % escape is not two hex digits");
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Use `value` only when this returns true: "12x" stores 12 and still fails, as the whole text must
// be consumed. The largest 64-bit value has 19 digits; a 19-digit number above it is refused by
// from_chars.
bool parseInt(std::string_view text, std::int64_t& value) {
    if (text.empty() || text.size() > 19) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

nlohmann::json parseJsonObject(std::string_view body) {
    if (body.size() > kMaxJsonBody) throw badRequest("bad_body", "the body is longer than 1024 bytes");
    // With exceptions off, malformed JSON yields a discarded value, which becomes a 400 like any
    // other bad body.
    nlohmann::json j = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw badRequest("bad_body", "the body is not a JSON object");
    return j;
}

bool nameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
           c == '_' || c == '.';
}

// Punctuation newly allowed in nameCharacter must be excluded here too, or a name could start or
// end with it.
bool alphanumeric(char c) {
    return nameCharacter(c) && c != ' ' && c != '-' && c != '_' && c != '.';
}

}  // namespace

QueryMap parseQuery(std::string_view query) {
    QueryMap out;
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Stray separators are harmless: "a=1&&b" gives a = "1" and b = "".
        if (pair.empty()) continue;
        // Counts the raw pair, with key, '=' and escapes, before anything is decoded.
        if (pair.size() > kMaxQueryValue) throw badRequest("bad_query", "a query parameter is too long");
        std::size_t eq = pair.find('=');
        std::string key = percentDecode(pair.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1));
        if (out.size() >= kMaxQueryKeys) throw badRequest("bad_query", "too many query parameters");
        // Keys are compared after decoding, so "a=1&%61=2" gives `a` twice.
        if (!out.emplace(std::move(key), std::move(value)).second) {
            throw badRequest("bad_query", "a query parameter is given twice");
        }
    }
    return out;
}

// Lower case only, so that an id has a single spelling and can be compared as text.
bool isHexId(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::optional<Credentials> parseAuthorization(std::string_view header) {
    // No header means an anonymous caller and is no error; a header that is present but malformed
    // is refused.
    if (header.empty()) return std::nullopt;
    constexpr std::string_view kScheme = "Bearer ";
    auto refuse = [] { return ApiError(401, "bad_credentials", "Authorization is not \"Bearer <player>.<token>\""); };
    if (header.substr(0, kScheme.size()) != kScheme) throw refuse();
    std::string_view rest = header.substr(kScheme.size());
    // Splits at the first dot; a second one would land in the token and fail the hex check.
    std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) throw refuse();
    std::string_view id = rest.substr(0, dot), token = rest.substr(dot + 1);
    if (!isHexId(id, 32) || !isHexId(token, 64)) throw refuse();
    return Credentials{std::string(id), std::string(token)};
}

std::string parseNameBody(std::string_view body) {
    nlohmann::json j = parseJsonObject(body);
    auto it = j.find("name");
    if (it == j.end() || !it->is_string()) throw badRequest("bad_name", "the body has no string \"name\"");
    // A reference into `j`, valid while `j` lives; the return makes the copy.
    const std::string& name = it->get_ref<const std::string&>();
    // Counts bytes, which equal characters for any name that passes the ASCII-only loop below. It
    // also guarantees that front() and back() have something to read.
    if (name.empty() || name.size() > kMaxNameLength) {
        throw badRequest("bad_name", "a name has 1 to 20 characters");
    }
    for (char c : name) {
        if (!nameCharacter(c)) {
            throw badRequest("bad_name", "a name has only letters, digits, spaces and - _ .");
        }
    }
    if (!alphanumeric(name.front()) || !alphanumeric(name.back())) {
        throw badRequest("bad_name", "a name starts and ends with a letter or a digit");
    }
    if (name.find("  ") != std::string::npos) throw badRequest("bad_name", "a name has no two spaces in a row");
    return name;
}

Board parseTicketBody(std::string_view body) {
    if (body.empty()) return Board::Distance;
    nlohmann::json j = parseJsonObject(body);
    auto it = j.find("board");
    // A missing "board" means distance, but one with another value, null included, is refused.
    if (it == j.end()) return Board::Distance;
    if (it->is_string() && *it == "daily") return Board::Daily;
    if (it->is_string() && *it == "distance") return Board::Distance;
    throw badRequest("bad_board", "\"board\" is \"daily\" or \"distance\"");
}

// The fields follow the order of the bests_order index: distance, time reached, run id.
std::string cursorText(const BoardEntry& e) {
    return std::to_string(e.distance) + "." + std::to_string(e.reachedAt) + "." + e.runId;
}

BoardCursor parseCursor(std::string_view text) {
    auto refuse = [] { return badRequest("bad_cursor", "the cursor is not one this server gave"); };
    std::size_t a = text.find('.');
    // When the first dot is missing `b` is npos too, so one check covers both. In "1500.42.<id>" a
    // = 4 and b = 7, which cuts out "1500" and "42".
    std::size_t b = a == std::string_view::npos ? a : text.find('.', a + 1);
    if (b == std::string_view::npos) throw refuse();
    BoardCursor c;
    if (!parseInt(text.substr(0, a), c.distance) || !parseInt(text.substr(a + 1, b - a - 1), c.reachedAt))
        throw refuse();
    std::string_view id = text.substr(b + 1);
    if (!isHexId(id, 32)) throw refuse();
    c.runId = std::string(id);
    return c;
}

BoardRequest parseBoardRequest(std::string_view board, const QueryMap& query, std::int64_t today) {
    BoardRequest r;
    if (board == "distance")
        r.key.board = Board::Distance;
    else if (board == "daily")
        r.key.board = Board::Daily;
    else
        throw ApiError(404, "no_such_board", "the boards are \"distance\" and \"daily\"");
    // A new parameter must be added to this list, or it is refused before it is read. The echoed
    // key is cut to 32 characters.
    for (const auto& [key, value] : query) {
        if (key != "period" && key != "day" && key != "limit" && key != "cursor" && key != "around") {
            throw badRequest("bad_query", "unknown query parameter \"" + key.substr(0, 32) + "\"");
        }
    }
    std::int64_t day = today;
    // A malformed day is refused even with period=all, which makes no use of the day.
    if (auto it = query.find("day"); it != query.end() && !parseDayText(it->second, day)) {
        throw badRequest("bad_day", "day is a date as YYYY-MM-DD");
    }
    std::string period = "all";
    if (auto it = query.find("period"); it != query.end()) period = it->second;
    if (period == "day")
        r.key = {r.key.board, Period::Day, day};
    else if (period == "week")
        r.key = {r.key.board, Period::Week, weekOfDay(day)};
    else if (period == "all")
        r.key = {r.key.board, Period::All, 0};
    else
        throw badRequest("bad_period", "period is day, week or all");
    // An absent parameter leaves the default in `out`. The range check comes before the cast, so
    // narrowing to int loses nothing: limit=101 fails with "bad_limit".
    auto number = [&](const char* name, std::int64_t low, std::int64_t high, int& out) {
        auto it = query.find(name);
        if (it == query.end()) return;
        std::int64_t v = 0;
        if (!parseInt(it->second, v) || v < low || v > high) {
            throw badRequest("bad_" + std::string(name), std::string(name) + " is a number from " +
                                                             std::to_string(low) + " to " + std::to_string(high));
        }
        out = static_cast<int>(v);
    };
    number("limit", 1, kMaxBoardLimit, r.limit);
    number("around", 0, kMaxAround, r.around);
    if (auto it = query.find("cursor"); it != query.end()) r.after = parseCursor(it->second);
    return r;
}

}  // namespace server
