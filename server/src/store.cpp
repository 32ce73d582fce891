/*
 * Keeps players, tickets, runs and board entries by sending named SQL statements over a fixed
 * number of pooled connections. Public methods hand a lambda to withConnection, which borrows a
 * connection through a Lease, wraps the lambda in a transaction if asked, and repeats it after
 * retryable errors. A ticket starts open and leaves that state once, to refused or to ranked;
 * ranking also stores the run and raises the player's best entries in the same transaction. Board
 * reads share one total order, and ranks come from counting the entries ahead in it, not from a
 * stored column.
 */
#include "store.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "credentials.h"
#include "schema.h"

namespace server {

// The result is stored in the board columns and compared in queries, so changing a string would
// cut existing rows off from their board.
const char* boardName(Board b) {
    return b == Board::Daily ? "daily" : "distance";
}

// Stored in bests.period and matched there, so these strings have to stay stable as well.
const char* periodName(Period p) {
    switch (p) {
        case Period::Day:
            return "day";
        case Period::Week:
            return "week";
        case Period::All:
            break;
    }
    return "all";
}

namespace {

// Reads back what boardName wrote; anything other than "daily" becomes Distance.
Board boardFrom(const std::string& s) {
    return s == "daily" ? Board::Daily : Board::Distance;
}

// Counts all attempts, the first included.
constexpr int kMaxAttempts = 10;

// Reads columns by position, in the order of kEntryColumns, so the two must change together. The
// rank is not in the row: it stays 0 until the caller sets it.
BoardEntry entryFrom(const SqlRow& r) {
    BoardEntry e;
    e.playerId = r.text(0);
    e.name = r.isNull(1) ? std::string() : r.text(1);
    e.distance = r.integer(2);
    e.reachedAt = r.integer(3);
    e.runId = r.text(4);
    return e;
}

// Board order: the longer distance first, then who reached it first, then the run's id.
constexpr const char* kEntryColumns =
    "SELECT b.player_id, p.name, b.distance, b.reached_at, b.run_id FROM bests b JOIN players p ON p.id = b.player_id "
    "WHERE b.board = $1 AND b.period = $2 AND b.period_key = $3 ";

}  // namespace

// Holds one slot of the pool for its lifetime. Each lease takes one element from idle_ and puts
// one back, so the number of slots stays constant; a null element is a slot whose connection must
// be opened before use.
class Store::Lease {
public:
    // Blocks until a slot is free, with no time limit. A thread that already holds a lease must
    // therefore not take a second: with a pool of one it would wait for itself.
    explicit Lease(Store& store) : store_(store) {
        std::unique_lock lock(store_.mutex_);
        store_.available_.wait(lock, [&] { return !store_.idle_.empty(); });
        connection_ = std::move(store_.idle_.back());
        store_.idle_.pop_back();
    }
    ~Lease() {
        if (!connection_) {
            // A connection that failed beyond a rollback is replaced; while the database is
            // away the next lease tries again.
            try {
                // Opened before the mutex is taken, so a slow database does not stop other threads
                // from leasing. The error is swallowed because a destructor must not throw.
                connection_ = openSqlConnection(store_.target_);
            } catch (const SqlError&) {
            }
        }
        // The slot goes back even when it is empty. Dropping it would shrink the pool with each
        // failure, until waiting threads had nothing left to wake for.
        std::lock_guard lock(store_.mutex_);
        if (connection_)
            store_.idle_.push_back(std::move(connection_));
        else
            store_.idle_.push_back(nullptr);
        store_.available_.notify_one();
    }
    // Fills an empty slot on first use. This can throw SqlError, and since withConnection calls it
    // outside its try block, that error goes to the caller without a retry.
    SqlConnection& get() {
        if (!connection_) connection_ = openSqlConnection(store_.target_);
        return *connection_;
    }
    // Closes the connection now; the destructor then tries to open its replacement.
    void discard() { connection_.reset(); }

private:
    Store& store_;
    std::unique_ptr<SqlConnection> connection_;
};

// The schema is migrated on the first connection before the others open, so they start with the
// finished tables. A count of 0 or less still gives one connection.
Store::Store(const std::string& target, int connections) : target_(target) {
    auto first = openSqlConnection(target);
    migrate(*first);
    idle_.push_back(std::move(first));
    for (int i = 1; i < std::max(1, connections); ++i) idle_.push_back(openSqlConnection(target));
}

// `work` may run up to kMaxAttempts times, so it must build its result afresh and leave nothing
// behind outside the database. Without `write` there is no surrounding transaction and each
// statement stands alone; work whose statements must succeed or fail together has to pass true.
template <typename Work>
auto Store::withConnection(bool write, Work&& work) -> decltype(work(std::declval<SqlConnection&>())) {
    for (int attempt = 1;; ++attempt) {
        // Lives for one attempt, the pause included, so a discarded connection is given up before
        // the next attempt leases again.
        Lease lease(*this);
        SqlConnection& c = lease.get();
        try {
            if (!write) return work(c);
            c.begin();
            auto result = work(c);
            c.commit();
            return result;
        } catch (const SqlError& e) {
            try {
                c.rollback();
            } catch (const SqlError&) {
                // A connection that cannot roll back is in an unknown state and must not return to
                // the pool.
                lease.discard();
            }
            // Rethrows the error from `work` or the commit, not one from the rollback, which was
            // handled in the inner block.
            if (!e.retryable() || attempt >= kMaxAttempts) throw;
        }
        // The pauses are 5, 10, ... 45 ms, 225 ms in all before the tenth and last attempt.
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt * 5));
    }
}

std::string Store::createPlayer(const std::string& tokenHash, Millis now) {
    // Drawn outside the lambda, so a repeated attempt inserts the same id that is returned.
    std::string id = randomHex(kPlayerIdBytes);
    withConnection(false, [&](SqlConnection& c) {
        c.run("player_insert", "INSERT INTO players (id, token_hash, name, created_at) VALUES ($1, $2, NULL, $3)",
              {id, tokenHash, now});
        // withConnection keeps the result of `work` in a variable, which cannot be void, so work
        // with nothing to report returns a dummy value.
        return 0;
    });
    return id;
}

std::optional<PlayerRecord> Store::findPlayer(const std::string& id) {
    return withConnection(false, [&](SqlConnection& c) -> std::optional<PlayerRecord> {
        auto r = c.run("player_find", "SELECT id, token_hash, name FROM players WHERE id = $1", {id});
        if (r.rows.empty()) return std::nullopt;
        const SqlRow& row = r.rows[0];
        // A name that was never set is NULL in the table and becomes an empty string here.
        return PlayerRecord{row.text(0), row.text(1), row.isNull(2) ? std::string() : row.text(2)};
    });
}

// An unknown id matches no row and passes without an error.
void Store::setName(const std::string& playerId, const std::string& name) {
    withConnection(false, [&](SqlConnection& c) {
        c.run("player_name", "UPDATE players SET name = $2 WHERE id = $1", {playerId, name});
        return 0;
    });
}

// The insert leaves an existing row alone and the select then reads whichever time is stored:
// unlocked at 1000 and again at 5000, both calls return 1000.
Millis Store::unlockAchievement(const std::string& playerId, const std::string& achievement, Millis now) {
    return withConnection(true, [&](SqlConnection& c) {
        c.run("achievement_unlock",
              "INSERT INTO achievements (player_id, achievement, unlocked_at) VALUES ($1, $2, $3) "
              "ON CONFLICT (player_id, achievement) DO NOTHING",
              {playerId, achievement, now});
        auto r =
            c.run("achievement_time", "SELECT unlocked_at FROM achievements WHERE player_id = $1 AND achievement = $2",
                  {playerId, achievement});
        return r.rows.empty() ? now : r.rows[0].integer(0);
    });
}

std::vector<std::string> Store::achievements(const std::string& playerId) {
    return withConnection(false, [&](SqlConnection& c) {
        auto r = c.run("achievements_list",
                       "SELECT achievement FROM achievements WHERE player_id = $1 ORDER BY achievement", {playerId});
        std::vector<std::string> ids;
        for (const SqlRow& row : r.rows) ids.push_back(row.text(0));
        return ids;
    });
}

void Store::createTicket(const Ticket& t) {
    withConnection(false, [&](SqlConnection& c) {
        // The state is written as 'open' whatever t.state holds.
        c.run("ticket_insert",
              "INSERT INTO tickets (id, player_id, board, seed, rules_version, day, issued_at, state) "
              "VALUES ($1, $2, $3, $4, $5, $6, $7, 'open')",
              {t.id, t.playerId, std::string(boardName(t.board)), std::int64_t{t.seed}, t.rulesVersion, t.day,
               t.issuedAt});
        return 0;
    });
}

std::optional<Ticket> Store::findTicket(const std::string& id) {
    return withConnection(false, [&](SqlConnection& c) -> std::optional<Ticket> {
        auto r = c.run("ticket_find",
                       "SELECT id, player_id, board, seed, rules_version, day, issued_at, state FROM tickets "
                       "WHERE id = $1",
                       {id});
        if (r.rows.empty()) return std::nullopt;
        const SqlRow& row = r.rows[0];
        Ticket t;
        t.id = row.text(0);
        t.playerId = row.text(1);
        t.board = boardFrom(row.text(2));
        // createTicket widened the seed to 64 bits, since values up to 4294967295 do not fit a
        // signed 32-bit integer; the cast back loses nothing.
        t.seed = static_cast<std::uint32_t>(row.integer(3));
        t.rulesVersion = row.integer(4);
        t.day = row.integer(5);
        t.issuedAt = row.integer(6);
        t.state = row.text(7);
        return t;
    });
}

// Test and change are one statement, so a ticket ranked at the same moment cannot be overwritten.
// An unknown id gives false as well.
bool Store::refuseTicket(const std::string& id) {
    return withConnection(false, [&](SqlConnection& c) {
        return c.run("ticket_refuse", "UPDATE tickets SET state = 'refused' WHERE id = $1 AND state = 'open'", {id})
                   .changed == 1;
    });
}

// A retryable failure rolls back the spent ticket along with the rest, so the next attempt finds
// it open again. The run id is drawn once and stays the same across attempts.
std::optional<std::string> Store::rankRun(const Ticket& t, const RankedRun& run, Millis now) {
    std::string runId = randomHex(kTicketIdBytes);
    return withConnection(true, [&](SqlConnection& c) -> std::optional<std::string> {
        // Spending the ticket first settles a race between two submissions of it: the second
        // waits on this row and then finds it spent.
        if (c.run("ticket_spend", "UPDATE tickets SET state = 'ranked' WHERE id = $1 AND state = 'open'", {t.id})
                .changed != 1) {
            // This is a normal return, so withConnection commits; the transaction has changed
            // nothing by then.
            return std::nullopt;
        }
        c.run(
            "run_insert",
            "INSERT INTO runs (id, ticket_id, player_id, board, distance, frames, ranked_at, file) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
            {runId, t.id, t.playerId, std::string(boardName(t.board)), run.distance, run.frames, now, Blob{run.file}});
        // Every run counts on the distance board; a daily ticket's run on the daily one too, on
        // the day of its seed.
        std::vector<std::pair<Board, std::int64_t>> boards = {{Board::Distance, dayOf(now)}};
        // The two boards may use different days. A daily ticket of day 20000 ranked on day 20001
        // enters the distance board under 20001 and the daily board under 20000.
        if (t.board == Board::Daily) boards.emplace_back(Board::Daily, t.day);
        for (auto [board, day] : boards) {
            // Three rows for each board: the day, its week, and key 0 for all time. A distance
            // ticket makes three upserts, a daily one six.
            for (auto [period, key] : {std::pair{Period::Day, day}, std::pair{Period::Week, weekOfDay(day)},
                                       std::pair{Period::All, std::int64_t{0}}}) {
                // A tie keeps the entry there first.
                c.run("best_upsert",
                      "INSERT INTO bests (board, period, period_key, player_id, distance, reached_at, run_id) "
                      "VALUES ($1, $2, $3, $4, $5, $6, $7) "
                      "ON CONFLICT (board, period, period_key, player_id) DO UPDATE SET "
                      "distance = excluded.distance, reached_at = excluded.reached_at, run_id = excluded.run_id "
                      "WHERE excluded.distance > bests.distance",
                      {std::string(boardName(board)), std::string(periodName(period)), key, t.playerId, run.distance,
                       now, runId});
            }
        }
        return runId;
    });
}

// Pages continue from the values of the last entry seen rather than from an offset, so entries
// inserted higher up do not make the next page repeat rows.
std::vector<BoardEntry> Store::boardPage(const BoardKey& key, const BoardCursor& after, int limit) {
    return withConnection(false, [&](SqlConnection& c) {
        std::vector<BoardEntry> entries;
        std::int64_t rank = 0;
        SqlResult r;
        std::vector<SqlValue> base = {std::string(boardName(key.board)), std::string(periodName(key.period)),
                                      key.periodKey};
        if (after.runId.empty()) {
            // The limit is $4 here and $7 in the other branch. The two texts need different names,
            // because the SQLite connection caches statements by name.
            base.push_back(std::int64_t{limit});
            r = c.run("board_top",
                      std::string(kEntryColumns) + "ORDER BY b.distance DESC, b.reached_at, b.run_id LIMIT $4", base);
        } else {
            // The rank of the cursor's own entry: with 20 entries ahead of it this is 21, and the
            // first row below gets 22. From the top it stays 0, and the first row gets 1.
            rank = rankAbove(c, key, after) + 1;
            base.emplace_back(after.distance);
            base.emplace_back(after.reachedAt);
            base.emplace_back(after.runId);
            base.emplace_back(std::int64_t{limit});
            // The comparisons are mixed because distance falls while time and id rise. After a
            // cursor of (500, 1000, "m"), rows (500, 1000, "p") and (499, 10, "a") follow, but
            // (500, 900, "z") does not.
            r = c.run("board_after",
                      std::string(kEntryColumns) +
                          "AND (b.distance < $4 OR (b.distance = $4 AND (b.reached_at > $5 OR "
                          "(b.reached_at = $5 AND b.run_id > $6)))) "
                          "ORDER BY b.distance DESC, b.reached_at, b.run_id LIMIT $7",
                      base);
        }
        for (const SqlRow& row : r.rows) {
            entries.push_back(entryFrom(row));
            entries.back().rank = ++rank;
        }
        return entries;
    });
}

// Counts the entries strictly ahead of `at`; its conditions must mirror the ORDER BY of the board
// queries, or ranks and pages disagree. It takes the caller's connection because leasing another
// inside withConnection could block forever. COUNT yields one row even for an empty board, so
// at(0) holds.
std::int64_t Store::rankAbove(SqlConnection& c, const BoardKey& key, const BoardCursor& at) {
    auto r = c.run("board_count_above",
                   "SELECT COUNT(*) FROM bests WHERE board = $1 AND period = $2 AND period_key = $3 "
                   "AND (distance > $4 OR (distance = $4 AND (reached_at < $5 OR (reached_at = $5 AND run_id < $6))))",
                   {std::string(boardName(key.board)), std::string(periodName(key.period)), key.periodKey, at.distance,
                    at.reachedAt, at.runId});
    return r.rows.at(0).integer(0);
}

// nullopt when the player has no entry under this key. With nobody ahead the count is 0 and the
// rank 1.
std::optional<BoardEntry> Store::standing(const BoardKey& key, const std::string& playerId) {
    return withConnection(false, [&](SqlConnection& c) -> std::optional<BoardEntry> {
        auto r =
            c.run("board_player", std::string(kEntryColumns) + "AND b.player_id = $4",
                  {std::string(boardName(key.board)), std::string(periodName(key.period)), key.periodKey, playerId});
        if (r.rows.empty()) return std::nullopt;
        BoardEntry e = entryFrom(r.rows[0]);
        e.rank = rankAbove(c, key, BoardCursor{e.distance, e.reachedAt, e.runId}) + 1;
        return e;
    });
}

// `entry` must carry its rank, as standing() returns it, because the ranks above are counted down
// from it.
std::vector<BoardEntry> Store::around(const BoardKey& key, const BoardEntry& entry, int count) {
    std::vector<BoardEntry> above = withConnection(false, [&](SqlConnection& c) {
        // The order is turned round so that LIMIT keeps the nearest entries rather than the top of
        // the board. For rank 10 and count 3 the rows come as 9, 8, 7 and are reversed to 7, 8, 9.
        // Near the top there are simply fewer.
        auto r = c.run("board_before",
                       std::string(kEntryColumns) +
                           "AND (b.distance > $4 OR (b.distance = $4 AND (b.reached_at < $5 OR "
                           "(b.reached_at = $5 AND b.run_id < $6)))) "
                           "ORDER BY b.distance, b.reached_at DESC, b.run_id DESC LIMIT $7",
                       {std::string(boardName(key.board)), std::string(periodName(key.period)), key.periodKey,
                        entry.distance, entry.reachedAt, entry.runId, std::int64_t{count}});
        std::vector<BoardEntry> entries;
        std::int64_t rank = entry.rank;
        for (const SqlRow& row : r.rows) {
            entries.push_back(entryFrom(row));
            entries.back().rank = --rank;
        }
        std::reverse(entries.begin(), entries.end());
        return entries;
    });
    // Called after the first lease has been returned, since boardPage takes its own.
    std::vector<BoardEntry> below = boardPage(key, BoardCursor{entry.distance, entry.reachedAt, entry.runId}, count);
    above.push_back(entry);
    above.insert(above.end(), below.begin(), below.end());
    return above;
}

std::optional<std::string> Store::runFile(const std::string& runId) {
    return withConnection(false, [&](SqlConnection& c) -> std::optional<std::string> {
        auto r = c.run("run_file", "SELECT file FROM runs WHERE id = $1", {runId});
        if (r.rows.empty()) return std::nullopt;
        return r.rows[0].text(0);
    });
}

// Uses the pool like other reads, so it waits while all connections are leased, and it may reopen
// a lost one.
bool Store::healthy() {
    try {
        return withConnection(false, [](SqlConnection& c) { return c.run("health", "SELECT 1", {}).rows.size() == 1; });
    } catch (const SqlError&) {
        return false;
    }
}

}  // namespace server
