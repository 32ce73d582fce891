// The store on SQLite and on PostgreSQL alike: its schema, the boards' order, pages, ranks and
// periods, a ticket spent once however many submissions of it race, and connections the database
// dropped replaced.

#include "store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "credentials.h"
#include "database_fixture.h"
#include "runs/daily_jungle.h"
#include "schema.h"

namespace {

using namespace server;
using servertest::Backend;
using servertest::FreshDatabase;

// Each test runs once per backend on a database of its own. Times are passed in as arguments
// instead of read from a clock, so order and periods come out the same on every run.
class StoreTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        db_ = std::make_unique<FreshDatabase>(GetParam());
        // This comes before the store is built, since the store's constructor already needs a
        // database to connect to.
        SKIP_WITHOUT_DATABASE(*db_);
        store_ = std::make_unique<Store>(db_->target(), 4);
    }

    // The credential hash is made from the name, so players with different names get different
    // hashes without the test handling tokens.
    std::string player(const std::string& name) {
        std::string id = store_->createPlayer(sha256Hex(name), 0);
        store_->setName(id, name);
        return id;
    }

    // Stores a ticket issued at midnight of its day: day 20823 gives 20823 * 86400000 =
    // 1799107200000. The ticket is returned as it was created; later changes of state are only in
    // the database.
    Ticket ticket(const std::string& playerId, Board board = Board::Distance, std::int64_t day = kDay) {
        Ticket t;
        t.id = randomHex(kTicketIdBytes);
        t.playerId = playerId;
        t.board = board;
        // A daily ticket carries the seed of its day; on the other board any fixed seed will do.
        t.seed = board == Board::Daily ? runs::dailySeed(day) : 7;
        t.rulesVersion = 1;
        t.day = day;
        t.issuedAt = day * 86400000;
        store_->createTicket(t);
        return t;
    }

    // Ranks a run on a new ticket of the day that contains `at`, so a test chooses day and week
    // through the time alone. A refusal is reported as a failure here, and the test then goes on
    // with an empty id instead of throwing.
    std::string rank(const std::string& playerId, std::int64_t distance, Millis at, Board board = Board::Distance) {
        auto id = store_->rankRun(ticket(playerId, board, dayOf(at)), RankedRun{distance, 600, "run"}, at);
        EXPECT_TRUE(id.has_value());
        return id.value_or("");
    }

    // Writes entries as "2:ada", so one comparison checks order, rank and name together.
    std::vector<std::string> names(const std::vector<BoardEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(std::to_string(e.rank) + ":" + e.name);
        return out;
    }

    static constexpr std::int64_t kDay = 20823;  // 2027-01-05, a Tuesday
    static constexpr Millis kNoon = kDay * 86400000 + 12 * 3600000;
    // Members are destroyed in reverse order: the store closes its connections before the database
    // it uses goes. Keep db_ declared first.
    std::unique_ptr<FreshDatabase> db_;
    std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, TheSchemaIsMadeOnceAndADatabaseNewerThanTheServerIsRefused) {
    std::string id = player("ada");
    // A second server on the same database finds the schema and the data as they were.
    Store again(db_->target(), 1);
    ASSERT_TRUE(again.findPlayer(id).has_value());
    EXPECT_EQ(again.findPlayer(id)->name, "ada");
    auto c = openSqlConnection(db_->target());
    auto versions = c->run("versions", "SELECT version FROM schema_migrations ORDER BY version", {});
    // One row per version up to the latest: opening the database a second time has not recorded
    // any migration again.
    ASSERT_EQ(versions.rows.size(), static_cast<std::size_t>(latestSchemaVersion()));
    // Poses as a later server by recording a version one above the latest this build knows.
    c->run("newer", "INSERT INTO schema_migrations (version, applied_at) VALUES ($1, 0)",
           {std::int64_t{latestSchemaVersion() + 1}});
    try {
        Store newer(db_->target(), 1);
        // FAIL returns from the test instead of throwing, so the catch below does not swallow it.
        FAIL() << "a database of a newer schema was taken";
    } catch (const SqlError& e) {
        EXPECT_NE(std::string(e.what()).find("newer than this server"), std::string::npos) << e.what();
    }
}

TEST_P(StoreTest, ServersStartingTogetherOnAFreshDatabaseAllGetItsSchema) {
    // SetUp has already made the schema in db_, so this race needs a database that no store has
    // opened yet.
    FreshDatabase fresh(GetParam());
    std::atomic<int> started{0};
    std::vector<std::thread> servers;
    for (int i = 0; i < 4; ++i) {
        servers.emplace_back([&] {
            // An exception that leaves a thread's function ends the whole process, so it is caught
            // here and reported as a failure.
            try {
                Store s(fresh.target(), 1);
                // All four use the same hash and all must succeed, so players need not have
                // different ones.
                s.createPlayer(sha256Hex("x"), 0);
                ++started;
            } catch (const SqlError& e) {
                ADD_FAILURE() << e.what();
            }
        });
    }
    for (auto& t : servers) t.join();
    EXPECT_EQ(started.load(), 4);
}

TEST_P(StoreTest, TheBoardRanksByDistanceThenByWhoReachedItFirst) {
    std::string ada = player("ada"), bo = player("bo"), cy = player("cy"), di = player("di");
    rank(ada, 100, kNoon + 1);
    rank(bo, 100, kNoon + 2);
    rank(cy, 200, kNoon + 3);
    rank(di, 50, kNoon + 4);
    rank(ada, 100, kNoon + 5);  // the same distance again keeps her first time
    rank(bo, 90, kNoon + 6);    // a worse run changes nothing
    BoardKey all{Board::Distance, Period::All, 0};
    // An empty cursor asks for the first page.
    EXPECT_EQ(names(store_->boardPage(all, {}, 10)), (std::vector<std::string>{"1:cy", "2:ada", "3:bo", "4:di"}));
    auto ada_ = store_->standing(all, ada);
    ASSERT_TRUE(ada_.has_value());
    EXPECT_EQ(ada_->rank, 2);
    // If the repeated 100 had moved her time to kNoon + 5, bo, who reached it at kNoon + 2, would
    // have passed her.
    EXPECT_EQ(ada_->reachedAt, kNoon + 1);
    // A better run replaces the old one: di goes from 50 to 150 and from last to second.
    rank(di, 150, kNoon + 7);
    EXPECT_EQ(names(store_->boardPage(all, {}, 10)), (std::vector<std::string>{"1:cy", "2:di", "3:ada", "4:bo"}));
    // A player without a run has no standing, rather than a place at the end.
    EXPECT_FALSE(store_->standing(all, player("eve")).has_value());
}

TEST_P(StoreTest, PagesFollowTheirCursorAndThePlayersAroundOneAreTheNeighbours) {
    std::vector<std::string> ids;
    for (int i = 0; i < 7; ++i) ids.push_back(player("p" + std::to_string(i)));
    // Two ties at each distance: the order inside a tie is the time.
    for (int i = 0; i < 7; ++i) rank(ids[i], 1000 - (i / 2) * 10, kNoon + 10 - i);
    BoardKey all{Board::Distance, Period::All, 0};
    std::vector<std::string> walked;
    BoardCursor cursor;
    // Seven entries in pages of three come as 3, 3 and 1, and the short page ends the walk. The
    // bound of five stops a cursor that fails to move on from looping forever.
    for (int page = 0; page < 5; ++page) {
        auto entries = store_->boardPage(all, cursor, 3);
        for (auto& n : names(entries)) walked.push_back(n);
        if (entries.size() < 3) break;
        // The cursor is the last entry's place in the order: distance, then time, then run id,
        // which separates runs equal in both.
        cursor = {entries.back().distance, entries.back().reachedAt, entries.back().runId};
    }
    // i / 2 pairs the players: p0 and p1 ran 1000, p2 and p3 990, p4 and p5 980, p6 alone 970.
    // Times fall as i grows, so the higher number of each pair was first. Ranks go on from page to
    // page instead of restarting at 1.
    EXPECT_EQ(walked, (std::vector<std::string>{"1:p1", "2:p0", "3:p3", "4:p2", "5:p5", "6:p4", "7:p6"}));
    auto mine = store_->standing(all, ids[3]);
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(names(store_->around(all, *mine, 2)), (std::vector<std::string>{"1:p1", "2:p0", "3:p3", "4:p2", "5:p5"}));
    auto last = store_->standing(all, ids[6]);
    // At the end of the board the window is cut off: p6 has two neighbours above and none below.
    EXPECT_EQ(names(store_->around(all, *last, 2)), (std::vector<std::string>{"5:p5", "6:p4", "7:p6"}));
}

TEST_P(StoreTest, DaysWeeksAndTheDailyBoardKeepTheirOwnRuns) {
    std::string ada = player("ada"), bo = player("bo");
    // kDay is a Tuesday, so one day back is Monday and five days on is the Sunday of the same
    // week. Each run lies one second after midnight, close to the edge where a wrong day boundary
    // would show.
    Millis monday = (kDay - 1) * 86400000 + 1000, sunday = (kDay + 5) * 86400000 + 1000;
    Millis nextMonday = (kDay + 6) * 86400000 + 1000;
    rank(ada, 300, monday);
    rank(bo, 200, sunday);
    rank(bo, 400, nextMonday);
    rank(ada, 120, kNoon, Board::Daily);
    auto board = [&](Board b, Period p, std::int64_t key) { return names(store_->boardPage({b, p, key}, {}, 10)); };
    using V = std::vector<std::string>;
    EXPECT_EQ(board(Board::Distance, Period::Day, kDay - 1), V{"1:ada"});
    EXPECT_EQ(board(Board::Distance, Period::Day, kDay + 5), V{"1:bo"});
    // Bo stands here with his 200, since his 400 belongs to the next week. The outer parentheses
    // keep the macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ(board(Board::Distance, Period::Week, weekOfDay(kDay)), (V{"1:ada", "2:bo"}));
    EXPECT_EQ(board(Board::Distance, Period::Week, weekOfDay(kDay + 6)), V{"1:bo"});
    EXPECT_EQ(board(Board::Distance, Period::All, 0), (V{"1:bo", "2:ada"}));
    // The daily run counts on the distance board of its day too; only it is on the daily one.
    EXPECT_EQ(board(Board::Distance, Period::Day, kDay), V{"1:ada"});
    EXPECT_EQ(board(Board::Daily, Period::Day, kDay), V{"1:ada"});
    // Ada's 300 of that Monday was run on the distance board and does not appear on the daily one.
    EXPECT_EQ(board(Board::Daily, Period::Day, kDay - 1), V{});
    EXPECT_EQ(board(Board::Daily, Period::All, 0), V{"1:ada"});
}

TEST_P(StoreTest, ATicketIsSpentOnceHoweverManySubmissionsRace) {
    std::string ada = player("ada");
    Ticket t = ticket(ada);
    std::atomic<int> ranked{0}, spent{0};
    std::vector<std::thread> submissions;
    for (int i = 0; i < 8; ++i) {
        submissions.emplace_back([&, i] {
            // Eight threads share a pool of four connections and offer the same ticket with
            // different distances. Which one wins is open, so only the counts are checked.
            auto id = store_->rankRun(t, RankedRun{100 + i, 600, "run"}, kNoon + i);
            // The conditional yields the counter itself, not a copy, so exactly one of the two
            // goes up.
            ++(id ? ranked : spent);
        });
    }
    for (auto& s : submissions) s.join();
    EXPECT_EQ(ranked.load(), 1);
    EXPECT_EQ(spent.load(), 7);
    EXPECT_EQ(store_->findTicket(t.id)->state, "ranked");
    EXPECT_EQ(store_->boardPage({Board::Distance, Period::All, 0}, {}, 10).size(), 1u);
    // A refused ticket cannot be ranked afterwards.
    Ticket refused = ticket(ada);
    EXPECT_TRUE(store_->refuseTicket(refused.id));
    EXPECT_FALSE(store_->refuseTicket(refused.id));
    // The local ticket still looks as it did when issued; the refusal must come from the state in
    // the database.
    EXPECT_FALSE(store_->rankRun(refused, RankedRun{1, 1, "run"}, kNoon).has_value());
}

TEST_P(StoreTest, ARunFileComesBackByteForByte) {
    std::string bytes;
    // Every byte value occurs twice, zero bytes and invalid UTF-8 included, so storing the file as
    // text anywhere on the way would show.
    for (int i = 0; i < 512; ++i) bytes.push_back(static_cast<char>(i % 256));
    std::string ada = player("ada");
    auto id = store_->rankRun(ticket(ada), RankedRun{5, 60, bytes}, kNoon);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(store_->runFile(*id), bytes);
    EXPECT_FALSE(store_->runFile(randomHex(16)).has_value());
    EXPECT_TRUE(store_->healthy());
}

// A database that drops the server's connections (a restart, a fail-over) is taken up again:
// a dropped connection fails one request and is replaced. PostgreSQL's alone: an SQLite file
// has no connection to lose.
class DroppedConnectionTest : public StoreTest {};

TEST_P(DroppedConnectionTest, AConnectionTheDatabaseDroppedIsReplaced) {
    std::string ada = player("ada");
    // Every connection of the store's pool, ended by the database (pg_terminate_backend waits
    // up to 5 s for each to end).
    auto admin = openSqlConnection(db_->target());
    // The connection that runs this leaves itself out, or it would end before it could return the
    // rows.
    auto dropped = admin->run("drop",
                              "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                              "WHERE datname = current_database() AND pid <> pg_backend_pid()",
                              {});
    // If nothing was dropped, the checks below would prove nothing.
    ASSERT_GE(dropped.rows.size(), 1u);
    int failed = 0;
    for (int i = 0; i < 10; ++i) failed += store_->healthy() ? 0 : 1;
    EXPECT_GE(failed, 1) << "no request met a dropped connection";
    // The pool holds four connections and each may fail one request. A fifth failure would mean
    // that a dead connection was handed out again.
    EXPECT_LE(failed, 4) << "dropped connections went back to the pool";
    EXPECT_TRUE(store_->healthy());
    EXPECT_EQ(store_->findPlayer(ada)->name, "ada");
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         servertest::backendName);
INSTANTIATE_TEST_SUITE_P(Backends, DroppedConnectionTest, testing::Values(Backend::Postgres), servertest::backendName);

}  // namespace
