#pragma once
// What the server keeps: players, tickets, ranked runs and the boards' best entries, on SQLite
// or PostgreSQL through a small pool of connections. Every method is one transaction (or one
// statement) and safe to call from any thread.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "calendar.h"
#include "sql.h"

namespace server {

enum class Board { Distance, Daily };
enum class Period { Day, Week, All };

const char* boardName(Board b);
const char* periodName(Period p);

struct PlayerRecord {
    std::string id;
    std::string tokenHash;
    std::string name;  // empty until the player sets one
};

struct Ticket {
    std::string id;
    std::string playerId;
    Board board = Board::Distance;
    std::uint32_t seed = 0;
    std::int64_t rulesVersion = 0;
    std::int64_t day = 0;  // the UTC day it was issued on (the daily board's day)
    Millis issuedAt = 0;
    std::string state;  // "open", "ranked" or "refused"
};

struct RankedRun {
    std::int64_t distance = 0;
    std::int64_t frames = 0;
    std::string file;
};

struct BoardEntry {
    std::int64_t rank = 0;
    std::string playerId;
    std::string name;
    std::int64_t distance = 0;
    Millis reachedAt = 0;
    std::string runId;
};

// Where a page of a board starts: after this entry (empty runId: from the top).
struct BoardCursor {
    std::int64_t distance = 0;
    Millis reachedAt = 0;
    std::string runId;
};

struct BoardKey {
    Board board = Board::Distance;
    Period period = Period::All;
    std::int64_t periodKey = 0;  // the day, the week, or 0 for all time
};

class Store {
public:
    // Opens `connections` connections to `target` and brings the schema up to date.
    Store(const std::string& target, int connections);

    std::string createPlayer(const std::string& tokenHash, Millis now);  // the new id
    std::optional<PlayerRecord> findPlayer(const std::string& id);
    void setName(const std::string& playerId, const std::string& name);
    // Keeps `achievement` unlocked for the player; the time of its first unlock (a second one
    // changes nothing).
    Millis unlockAchievement(const std::string& playerId, const std::string& achievement, Millis now);
    // The player's unlocked achievements, in the order of their ids.
    std::vector<std::string> achievements(const std::string& playerId);

    void createTicket(const Ticket& ticket);
    std::optional<Ticket> findTicket(const std::string& id);
    // Marks an open ticket refused; false when it was no longer open.
    bool refuseTicket(const std::string& id);
    // Ranks a verified run of an open ticket, in one transaction committed before this returns:
    // the run, the ticket spent and the boards' best entries of its day, week and all time.
    // nullopt when the ticket was spent meanwhile (another submission of it won).
    std::optional<std::string> rankRun(const Ticket& ticket, const RankedRun& run, Millis now);

    // Up to `limit` entries after `after`, in board order.
    std::vector<BoardEntry> boardPage(const BoardKey& key, const BoardCursor& after, int limit);
    std::optional<BoardEntry> standing(const BoardKey& key, const std::string& playerId);
    // The `count` entries just above and just below `entry`.
    std::vector<BoardEntry> around(const BoardKey& key, const BoardEntry& entry, int count);

    std::optional<std::string> runFile(const std::string& runId);
    bool healthy();

private:
    class Lease;
    // Runs `work` on a pooled connection inside a transaction when `write`, again on conflicts.
    template <typename Work>
    auto withConnection(bool write, Work&& work) -> decltype(work(std::declval<SqlConnection&>()));
    std::int64_t rankAbove(SqlConnection& c, const BoardKey& key, const BoardCursor& at);

    std::string target_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
};

}  // namespace server
