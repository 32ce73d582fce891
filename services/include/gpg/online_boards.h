#pragma once
// The online boards screen: the leaderboard server's boards (all-time distance and the daily
// jungle, each by day, week and all time) above the game, in the same art as the local screens.
// It knows nothing of the network: it asks `fetch` for each board it shows.

#include <functional>
#include <optional>
#include <string>

#include "gpg/types.h"

namespace gpg {

// Gets one board's page from the server: `request` is the path and query of the server's board
// request ("/boards/daily?period=day&limit=10&around=2"); `done` gets the answer's JSON body, or
// nullopt when the server did not answer 200. Called on the main thread; `done` may run on any
// thread.
using BoardFetch =
    std::function<void(const std::string& request, std::function<void(std::optional<std::string> json)> done)>;

// Opens the screen as an overlay (on the main thread); `done` runs when the player closes it.
void showOnlineBoards(BoardFetch fetch, std::function<void(UIStatus)> done);

}  // namespace gpg
