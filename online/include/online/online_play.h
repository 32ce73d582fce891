#pragma once
// A session's online play, the same on the desktop and the page: where the program has set a
// transport to the leaderboard server (services::httpTransport()), every run starts on a
// ticket and every finished run is sent (TicketRuns); where it has none, the game stays offline.

#include <memory>

#include "engine/types.h"
#include "input_feed.h"
#include "online/ticket_runs.h"
#include "options.h"
#include "runs/session_recording.h"

namespace online {

// Before the game's launch (its Play Games service is made at launch when it starts on the
// home menu): where the program has set a transport, Play Games answers from the server for
// every service made from now on, with the local screens when the server does not answer.
// Nothing without a transport. The data folder is the stored settings' (engine::UserDefault).
void connectOnline();

// After the launch: every run on a ticket and every finished run sent, for the player that
// connectOnline signed in. Null when it was not called or had no transport. The session's best
// run, when it is recorded (`recording`, may be null), becomes the runs' own.
std::unique_ptr<TicketRuns> startOnlinePlay(shell::InputFeed& feed, const shell::Options& options, engine::Size screen,
                                            runs::SessionRecording* recording);

// The runs of a session without a server (no transport): the game's own until the player asks
// for the daily jungle (TicketRuns without a client). `recording` may be null.
std::unique_ptr<TicketRuns> startOfflinePlay(shell::InputFeed& feed, const shell::Options& options, engine::Size screen,
                                             runs::SessionRecording* recording);

}  // namespace online
