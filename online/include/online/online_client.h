#pragma once
// The game's side of the leaderboard server (docs/server-api.md), over the program's
// HttpTransport: the anonymous player (created once, its id and token kept in the data folder
// readable by its owner alone, the token never logged), the tickets runs start on, and the
// outbox of finished runs, sent in order, once each, whenever the server answers.
//
// Thread-safe: the transport answers on any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "online/outbox.h"
#include "services/http_transport.h"

namespace online {

struct Ticket {
    std::string id;
    std::string board;  // "distance" or "daily"
    uint64_t seed = 0;
    uint32_t rulesVersion = 0;
};

// Made with std::make_shared: an answer on its way keeps the client alive until it has come.
class Client : public std::enable_shared_from_this<Client> {
public:
    static constexpr const char* kPlayerFile = "online-player.txt";

    // `dataDir` keeps the player and the outbox; `notify` tells the player something (a refused
    // run), on any thread.
    Client(std::shared_ptr<services::HttpTransport> transport, std::string dataDir,
           std::function<void(const std::string&)> notify = {});

    // Signs in (creating the player the first time) and sends what waits in the outbox.
    void start();
    // `done(true)` once the player is there (at once when it was), `done(false)` when the
    // server did not make one now.
    void signIn(std::function<void(bool)> done);
    // Keeps an unlocked achievement on the server too (once is enough: nothing is retried).
    void unlockAchievement(const std::string& id);
    // One board's page (the path and query of the server's board request), with the player's
    // own entry; nullopt unless the server answered 200.
    void fetchBoard(const std::string& request, std::function<void(std::optional<std::string>)> done);
    // Asks for a ticket of `board`; `done` gets it, or nullopt when there is none to be had
    // (no player yet, no answer, a refusal).
    void requestTicket(const std::string& board, std::function<void(std::optional<Ticket>)> done);
    // Queues a finished run on its ticket (in the outbox, before anything is sent) and sends
    // the outbox. Returns an empty string, or why the run could not be queued.
    std::string submit(const Ticket& ticket, const std::string& runFile);
    // Sends the oldest queued run, and on its answer the next, until the outbox is empty or the
    // server does not take them now (no answer, 503, 429).
    void sendOutbox();

    bool signedIn() const;
    std::string playerId() const;
    std::string playerFile() const;
    std::string server() const { return transport_->server(); }

private:
    void sendNext();
    std::string authorization() const;

    std::shared_ptr<services::HttpTransport> transport_;
    std::string dataDir_;
    Outbox outbox_;
    std::function<void(const std::string&)> notify_;
    mutable std::mutex mutex_;
    std::string id_, token_;
    bool signingIn_ = false;
    std::vector<std::function<void(bool)>> waitingForPlayer_;
    bool sending_ = false;  // one run in flight at a time keeps the outbox's order
};

}  // namespace online
