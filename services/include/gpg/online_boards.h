#pragma once
// The online boards screen: the leaderboard server's boards (all-time distance and the daily
// jungle, each by day, week and all time) above the game, in the same art as the local screens.
// It knows nothing of the network: it asks `fetch` for each board it shows.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"
#include "gpg/types.h"

namespace gpg {

// Gets one board's page from the server: `request` is the path and query of the server's board
// request ("/boards/daily?period=day&limit=10&around=2"); `done` gets the answer's JSON body, or
// nullopt when the server did not answer 200. Called on the main thread; `done` may run on any
// thread.
using BoardFetch =
    std::function<void(const std::string& request, std::function<void(std::optional<std::string> json)> done)>;

// Opens the screen as an overlay (on the main thread); `done` runs when the player closes it.
// It opens on the distance board of all time. A screen already open is replaced: its `done`
// hears ERROR_CANCELED.
void showOnlineBoards(BoardFetch fetch, std::function<void(UIStatus)> done);

// What the open screen shows, a line a row (empty when it is closed): its board and period,
// then "LOADING", "THE BOARD DOES NOT ANSWER" (and how to ask again) or the top entries
// ("1.  NAME  250 MILES"), then the caller's rank and the entries around it, the caller's
// ending in "  YOU". Main thread.
std::vector<std::string> onlineBoardsLines();

// Where a control of the open screen is (in design units, on the last drawn frame's visible
// area), by its text: "DISTANCE", "DAILY JUNGLE", "TODAY", "THIS WEEK", "ALL TIME", "NEXT",
// "CLOSE"; nullopt when it does not show. Main thread.
std::optional<engine::Rect> onlineBoardsControl(std::string_view label);

}  // namespace gpg
