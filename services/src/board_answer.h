#pragma once
// The leaderboard server's answer to a board request, read strictly: an answer that is not the
// board's shape (a wrong type, a missing field, a number out of range, a body far larger than
// any board) does not read at all, so the screen says the board does not answer rather than
// show half of it. The names come out ready to draw: capitals of the overlays' font, cut to fit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gpg::detail {

struct BoardRow {
    int64_t rank = 0;
    std::string player;  // the server's id of the player, as given (may be empty)
    std::string name;    // as shown: drawable, at most kShownNameLength characters
    int64_t miles = 0;
};

struct BoardAnswer {
    std::vector<BoardRow> entries;
    // Present only when the server knew the caller: their entry, or nullopt when they have no
    // run on this board yet.
    std::optional<std::optional<BoardRow>> you;
    std::vector<BoardRow> around;  // the caller's neighbours and theirs, best first
    std::string next;              // the cursor of the following page; empty when none
};

// Longest name shown; longer ones end in "..".
inline constexpr size_t kShownNameLength = 16;
// Far beyond a board page of a hundred entries with their neighbours.
inline constexpr size_t kMaxAnswerBytes = 256 * 1024;

std::optional<BoardAnswer> readBoardAnswer(std::string_view body);

// How a player shows: their name in the overlays' capitals with what the font cannot draw left
// out, cut to kShownNameLength; a player without a name yet as "PLAYER" and the start of their
// id.
std::string shownName(std::string_view name, std::string_view player);

}  // namespace gpg::detail
