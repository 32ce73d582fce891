#pragma once
// Every run of a session played online starts on a ticket of the leaderboard server: when the
// player asks for a run, the ticket is asked for first (up to kTicketWaitSeconds), the run is
// played on the ticket's seed, and the run's own run file is recorded from its first frame to
// the frame its end shows, as a launch on that seed with the totals of the run's start would
// play it (docs/run-file.md), which is what the server replays. A finished run goes to the
// outbox and is sent. Without a ticket in time the run is played offline on a seed of the
// clock's, and counts only locally. Either way each run is a file of its own (the levels come
// from each run's seed, so the session's recording would not play them again): the best run
// kept in the data folder is the run's own.
//
// Without a server (a null client) runs start as the game's own until the player asks for the
// daily jungle: that run plays today's seed, unranked and said so, as a file of its own, and
// so does every run after it (the daily seed has left the launch's numbers behind, so the
// session's recording would not play them again).
//
// Main thread only; attached to the feed before frame 1.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "RunStarts.h"
#include "engine/types.h"
#include "input_feed.h"
#include "online/online_client.h"
#include "options.h"
#include "runs/recorder.h"

namespace online {

class TicketRuns {
public:
    static constexpr double kTicketWaitSeconds = 1.5;
    // What the player reads as a daily jungle without a ticket begins.
    static constexpr const char* kOfflineDailyNotice = "DAILY JUNGLE OFFLINE: NOT RANKED";

    TicketRuns(std::shared_ptr<Client> client, shell::InputFeed& feed, const shell::Options& options,
               engine::Size screen);
    ~TicketRuns();
    TicketRuns(const TicketRuns&) = delete;
    TicketRuns& operator=(const TicketRuns&) = delete;

    // The run that ended last, as its own run file; nullopt before the first.
    std::optional<runs::RunFile> latestRun() const { return latest_; }
    // Called once, as the first run that is a file of its own begins (at once with a client).
    void whenRunsAreOwn(std::function<void()> f);

private:
    void begin(RunStarts::Kind kind, double fadeSeconds);
    void afterFrame();
    // Starts the run on `seed`; with a ticket, it is sent once it ends. A notice shows over the run.
    void startRun(uint64_t seed, std::optional<Ticket> ticket, std::string notice = "");
    // The run the player asked for, played without a ticket.
    void startOffline(RunStarts::Kind kind);

    std::shared_ptr<Client> client_;
    shell::InputFeed& feed_;
    runs::RunFile header_;  // what every run's header starts from: the screen, the ads
    int watcher_ = 0;

    // A run asked for, waiting for its ticket.
    struct Asked {
        RunStarts::Kind kind = RunStarts::Kind::Distance;
        double fadeSeconds = 0;
        std::chrono::steady_clock::time_point at;
        std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
        std::shared_ptr<std::optional<std::optional<Ticket>>> answer =
            std::make_shared<std::optional<std::optional<Ticket>>>();
    };
    std::optional<Asked> asked_;

    // The run being played, and its ticket when it has one.
    std::optional<Ticket> ticket_;
    std::unique_ptr<runs::Recorder> recorder_;
    bool ended_ = false;
    std::optional<runs::RunFile> latest_;
    // Without a client: whether runs are files of their own yet, and who hears when they become so.
    bool ownRuns_ = false;
    std::function<void()> onOwnRuns_;
};

}  // namespace online
