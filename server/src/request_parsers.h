#pragma once
// Readers of what a client sends: the query string, the Authorization header, the JSON bodies
// and a board's page cursor. Each takes any bytes and either returns what it read or throws
// ApiError (status 400 or 401); none trusts a length, a digit or an encoding it was given.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "api_error.h"
#include "store.h"

namespace server {

using QueryMap = std::map<std::string, std::string, std::less<>>;

// "a=1&b=x%20y": percent and plus decoded; a repeated or overlong key, bad escapes and more
// than a few dozen keys are refused.
QueryMap parseQuery(std::string_view query);

struct Credentials {
    std::string playerId;  // 32 hex digits
    std::string token;     // 64 hex digits
};
// "Bearer <player id>.<token>"; nullopt when the header is absent (empty).
std::optional<Credentials> parseAuthorization(std::string_view header);

constexpr std::size_t kMaxNameLength = 20;
// {"name": "..."}: 1 to 20 characters of letters, digits, space, '-', '_' and '.', starting and
// ending with a letter or digit.
std::string parseNameBody(std::string_view body);

// {"board": "daily"} or {"board": "distance"}; an empty body is the distance board.
Board parseTicketBody(std::string_view body);

struct BoardRequest {
    BoardKey key;
    int limit = 10;
    BoardCursor after;  // empty runId: the top
    int around = 0;     // entries above and below the caller's own
};
constexpr int kMaxBoardLimit = 100;
constexpr int kMaxAround = 10;
// The board's name from the path, and period=day|week|all, day=YYYY-MM-DD (the day or week
// containing it; today by default), limit, cursor and around from the query.
BoardRequest parseBoardRequest(std::string_view board, const QueryMap& query, std::int64_t today);

std::string cursorText(const BoardEntry& entry);
BoardCursor parseCursor(std::string_view text);

// A ticket's or a run's id from a path: 32 lower-case hex digits.
bool isHexId(std::string_view text, std::size_t digits);

}  // namespace server
