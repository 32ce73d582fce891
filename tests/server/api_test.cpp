// The server as a client meets it, on SQLite and on PostgreSQL: real runs recorded by the game,
// replayed by the server's workers, ranked or refused with their reason; the boards, watching,
// the limits on hostile input, and nothing answered "ranked" lost to a kill -9.

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "runs/run_file.h"
#include "server_fixture.h"

namespace {

using namespace servertest;
using nlohmann::json;

constexpr int kFrames = 900;  // 15 s of play: the demo script's jumps and a few dozen miles

class ApiTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        db_ = std::make_unique<FreshDatabase>(GetParam());
        SKIP_WITHOUT_DATABASE(*db_);
    }
    void start(const std::vector<std::string>& args = {}) {
        server_ = std::make_unique<ServerProcess>(db_->target(), args);
        client_ = std::make_unique<Client>(server_->url());
    }
    // Plays `run` on the ticket and sends it as if it had taken its game time to play.
    kavaroo::HttpReply submit(const Player& p, const TicketInfo& t, const std::string& run, int frames = kFrames) {
        backdateTicket(db_->target(), t.id, frames * 1000 / 60);
        return client_->post("/tickets/" + t.id + "/run", run, p.auth());
    }
    kavaroo::HttpReply play(const Player& p, const std::string& board = "distance", Played played = Played::ByPlayer) {
        TicketInfo t = client_->ticket(p, board);
        return submit(p, t, recordRun(t.seed, kFrames, played));
    }
    static std::string reason(const kavaroo::HttpReply& r) {
        auto j = json::parse(r.body, nullptr, false);
        return j.is_object() && j.contains("reason") ? j["reason"].get<std::string>() : "status " + r.body;
    }

    std::unique_ptr<FreshDatabase> db_;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<Client> client_;
};

TEST_P(ApiTest, PlayersSignInAnonymouslyAndNamesAreChecked) {
    start();
    Player ada = client_->newPlayer();
    EXPECT_EQ(ada.id.size(), 32u);
    EXPECT_EQ(ada.token.size(), 64u);
    EXPECT_EQ(client_->get("/players/me", ada.auth()).status, 200);
    Player forged = ada;
    forged.token[0] = forged.token[0] == 'a' ? 'b' : 'a';
    struct Auth {
        std::string header;
        int status;
    };
    for (const Auth& a : {Auth{"", 401}, Auth{forged.auth(), 401}, Auth{"Bearer nonsense", 401},
                          Auth{"Basic " + ada.token, 401}, Auth{ada.auth(), 200}}) {
        EXPECT_EQ(client_->get("/players/me", a.header).status, a.status) << a.header;
    }
    struct Name {
        std::string body;
        int status;
    };
    const Name names[] = {
        {R"({"name":"Ada K."})", 400},  // ends with a dot
        {R"({"name":"Ada K"})", 200},
        {R"({"name":""})", 400},
        {R"({"name":"abcdefghijklmnopqrstu"})", 400},  // 21 characters
        {R"({"name":"abcdefghijklmnopqrst"})", 200},
        {R"({"name":"<script>"})", 400},
        {R"({"name":"Ada  K"})", 400},
        {"{\"name\":\"Ad\\u00e9\"}", 400},
        {R"({"name":7})", 400},
        {"not json", 400},
    };
    for (const Name& n : names) {
        auto r = client_->post("/players/me/name", n.body, ada.auth(), "PUT");
        EXPECT_EQ(r.status, n.status) << n.body << " -> " << r.body;
    }
    EXPECT_EQ(json::parse(client_->get("/players/me", ada.auth()).body)["name"], "abcdefghijklmnopqrst");
}

TEST_P(ApiTest, AchievementsAreKeptForThePlayerOnceEach) {
    start();
    Player ada = client_->newPlayer();
    Player bo = client_->newPlayer();
    struct Unlock {
        std::string id;
        std::string auth;
        int status;
    };
    const Unlock unlocks[] = {
        {"KavACH_miles_200", ada.auth(), 200},
        {"KavACH_miles_200", ada.auth(), 200},  // again: kept once, from its
                                                // first time
        {"KavACH_rabbits_150", ada.auth(), 200},
        {"KavACH_miles_1000", "", 401},
        {"has space", ada.auth(), 400},
        {std::string(65, 'a'), ada.auth(), 400},
        {"KavACH_miles_3000", bo.auth(), 200},
    };
    long long first = 0;
    for (const Unlock& u : unlocks) {
        auto r = client_->post("/players/me/achievements/" + u.id, "", u.auth, "PUT");
        EXPECT_EQ(r.status, u.status) << u.id << " -> " << r.body;
        if (u.status == 200 && u.id == "KavACH_miles_200") {
            const long long at = json::parse(r.body)["unlocked_at"];
            if (first == 0) first = at;
            EXPECT_EQ(at, first);
        }
    }
    EXPECT_EQ(json::parse(client_->get("/players/me/achievements", ada.auth()).body)["achievements"],
              json({"KavACH_miles_200", "KavACH_rabbits_150"}));
    EXPECT_EQ(json::parse(client_->get("/players/me/achievements", bo.auth()).body)["achievements"],
              json({"KavACH_miles_3000"}));
}

TEST_P(ApiTest, AVerifiedRunIsRankedOnItsBoardsAndCanBeWatched) {
    start();
    Player ada = client_->newPlayer(), bo = client_->newPlayer();
    client_->post("/players/me/name", R"({"name":"ada"})", ada.auth(), "PUT");
    TicketInfo daily = client_->ticket(ada, "daily");
    EXPECT_EQ(client_->ticket(bo, "daily").seed, daily.seed);  // everyone's jungle today
    std::string run = recordRun(daily.seed, kFrames);
    auto r = submit(ada, daily, run);
    ASSERT_EQ(r.status, 200) << r.body;
    json ranked = json::parse(r.body);
    EXPECT_EQ(ranked["status"], "ranked");
    EXPECT_GT(ranked["distance"].get<int>(), 0);
    EXPECT_EQ(ranked["ranks"]["daily"]["day"], 1);
    for (const char* board :
         {"/boards/daily?period=day", "/boards/daily?period=week", "/boards/distance", "/boards/distance?period=day"}) {
        auto b = client_->get(board, ada.auth());
        ASSERT_EQ(b.status, 200) << board << b.body;
        json j = json::parse(b.body);
        ASSERT_EQ(j["entries"].size(), 1u) << board;
        EXPECT_EQ(j["entries"][0]["name"], "ada");
        EXPECT_EQ(j["entries"][0]["distance"], ranked["distance"]);
        EXPECT_EQ(j["you"]["rank"], 1);
    }
    // The ranked run's file, byte for byte, for anyone to watch.
    auto file = client_->get("/runs/" + ranked["run"].get<std::string>());
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, run);
    EXPECT_EQ(client_->get("/runs/0123456789abcdef0123456789abcdef").status, 404);
    std::string metrics = client_->get("/metrics").body;
    EXPECT_NE(metrics.find("kavaroo_verifications_total{outcome=\"holds\"} 1"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("kavaroo_runs_ranked_total 1"), std::string::npos);
}

TEST_P(ApiTest, RunsThatDoNotProveThemselvesAreRefusedWithTheirReason) {
    start({"--player-rate", "0"});
    Player ada = client_->newPlayer(), bo = client_->newPlayer();
    auto tampered = [](std::string bytes, auto change) {
        runs::RunFile run = runs::readRunFile(bytes);
        change(run);
        return runs::writeRunFile(run);
    };
    struct Case {
        const char* name;
        std::function<kavaroo::HttpReply()> send;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"another player's ticket",
         [&] {
             TicketInfo t = client_->ticket(bo);
             return submit(ada, t, recordRun(t.seed, kFrames));
         },
         "other_player"},
        {"a reused ticket",
         [&] {
             TicketInfo t = client_->ticket(ada);
             std::string run = recordRun(t.seed, kFrames);
             EXPECT_EQ(submit(ada, t, run).status, 200);
             return submit(ada, t, run, 0);
         },
         "reused_ticket"},
        {"another seed",
         [&] {
             TicketInfo t = client_->ticket(ada);
             return submit(ada, t, recordRun(t.seed + 1, kFrames));
         },
         "wrong_seed"},
        {"a demo", [&] { return play(ada, "distance", Played::Demo); }, "demo"},
        {"a run the bot began",
         [&] {
             TicketInfo t = client_->ticket(ada);
             return submit(ada, t, tampered(recordRun(t.seed, kFrames, Played::Demo), [](runs::RunFile& r) {
                               r.takeoverFrame = 300;
                           }));
         },
         "bot_run"},
        {"sent far sooner than it could be played",
         [&] {
             TicketInfo t = client_->ticket(ada);
             return submit(ada, t, recordRun(t.seed, kFrames), kFrames / 3);
         },
         "time_mismatch"},
        {"sent far later than it was played",
         [&] {
             TicketInfo t = client_->ticket(ada);
             return submit(ada, t, recordRun(t.seed, kFrames), kFrames * 2);
         },
         "time_mismatch"},
        {"not a run file",
         [&] {
             TicketInfo t = client_->ticket(ada);
             return submit(ada, t, "KAVAROO? no");
         },
         "unreadable"},
        {"another rules version",
         [&] {
             TicketInfo t = client_->ticket(ada);
             return submit(ada, t, tampered(recordRun(t.seed, kFrames), [](runs::RunFile& r) { ++r.rulesVersion; }));
         },
         "wrong_rules"},
        {"miles it did not run",
         [&] {
             TicketInfo t = client_->ticket(ada);
             return submit(ada, t,
                           tampered(recordRun(t.seed, kFrames), [](runs::RunFile& r) { r.claimed.miles += 1000; }));
         },
         "differs"},
    };
    for (const Case& c : cases) {
        auto r = c.send();
        EXPECT_EQ(r.status, 422) << c.name << ": " << r.body;
        EXPECT_EQ(reason(r), c.reason) << c.name;
    }
    // Nothing refused reached a board; the refusals are counted by reason.
    EXPECT_EQ(json::parse(client_->get("/boards/distance").body)["entries"].size(), 1u);
    EXPECT_NE(client_->get("/metrics").body.find("kavaroo_refusals_total{reason=\"time_mismatch\"} 2"),
              std::string::npos);
    // A refused ticket is spent: the right file afterwards is refused too.
    TicketInfo t = client_->ticket(ada);
    EXPECT_EQ(reason(submit(ada, t, "junk")), "unreadable");
    EXPECT_EQ(reason(submit(ada, t, recordRun(t.seed, kFrames))), "reused_ticket");
}

TEST_P(ApiTest, BoardsPageWithACursorAndShowTheCallersNeighbours) {
    start();
    std::vector<Player> players;
    for (int i = 0; i < 5; ++i) {
        players.push_back(client_->newPlayer());
        ASSERT_EQ(play(players.back(), "daily").status, 200);
    }
    // Today's jungle, the same run for all: the same distance, ranked by who reached it first.
    std::vector<std::string> order;
    std::string target = "/boards/daily?period=day&limit=2";
    for (int page = 0; page < 4; ++page) {
        json j = json::parse(client_->get(target).body);
        for (auto& e : j["entries"]) order.push_back(e["player"]);
        if (j["next"].is_null()) break;
        target = "/boards/daily?period=day&limit=2&cursor=" + j["next"].get<std::string>();
    }
    ASSERT_EQ(order.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(order[i], players[i].id) << i;
    json mine = json::parse(client_->get("/boards/daily?period=day&limit=1&around=1", players[3].auth()).body);
    EXPECT_EQ(mine["you"]["rank"], 4);
    ASSERT_EQ(mine["around"].size(), 3u);
    EXPECT_EQ(mine["around"][0]["player"], players[2].id);
    EXPECT_EQ(mine["around"][2]["player"], players[4].id);
    for (const char* bad : {"/boards/distance?period=year", "/boards/distance?limit=0", "/boards/distance?limit=101",
                            "/boards/distance?cursor=1.2.3", "/boards/distance?day=2027-02-30",
                            "/boards/distance?limit=1&limit=2", "/boards/distance?what=1"}) {
        EXPECT_EQ(client_->get(bad).status, 400) << bad;
    }
    EXPECT_EQ(client_->get("/boards/stars").status, 404);
}

TEST_P(ApiTest, HostileTrafficIsCappedLimitedAndTurnedAway) {
    start({"--address-rate", "20", "--origin", "https://kavaroo.example"});
    Player ada = client_->newPlayer();
    TicketInfo t = client_->ticket(ada);
    auto big = client_->post("/tickets/" + t.id + "/run", std::string(runs::kMaxRunFileBytes + 1, 'x'), ada.auth());
    EXPECT_EQ(big.status, 413);
    // CORS: the configured page's origin only.
    auto page = client_->get("/boards/distance", "", {{"Origin", "https://kavaroo.example"}});
    EXPECT_EQ(page.header("access-control-allow-origin"), "https://kavaroo.example");
    auto other = client_->get("/boards/distance", "", {{"Origin", "https://evil.example"}});
    EXPECT_EQ(other.header("access-control-allow-origin"), "");
    EXPECT_EQ(client_->post("/players", "", "", "OPTIONS", {{"Origin", "https://kavaroo.example"}}).status, 204);
    EXPECT_EQ(client_->post("/players", "", "", "OPTIONS", {{"Origin", "https://evil.example"}}).status, 403);
    // The address's budget (20 a minute, a burst of 10) runs out: 429 with the wait.
    int limited = 0;
    std::string retryAfter;
    for (int i = 0; i < 30; ++i) {
        auto r = client_->get("/boards/distance");
        if (r.status == 429) {
            ++limited;
            retryAfter = r.header("retry-after");
        }
    }
    EXPECT_GE(limited, 15);
    EXPECT_GE(std::atoi(retryAfter.c_str()), 1);
    EXPECT_EQ(client_->get("/healthz").status, 200);  // health is never limited
}

TEST_P(ApiTest, AFullVerificationQueueIsAnswered503WithRetryAfter) {
    start({"--workers", "1", "--queue", "0", "--player-rate", "0"});
    Player ada = client_->newPlayer();
    constexpr int kRuns = 8, kLong = 18000;  // five minutes each
    std::vector<TicketInfo> tickets;
    std::vector<std::string> files;
    for (int i = 0; i < kRuns; ++i) {
        tickets.push_back(client_->ticket(ada));
        files.push_back(recordRun(tickets.back().seed, kLong));
        backdateTicket(db_->target(), tickets.back().id, kLong * 1000 / 60);
    }
    std::atomic<int> ranked{0}, busy{0}, other{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < kRuns; ++i) {
        senders.emplace_back([&, i] {
            Client c(server_->url());
            auto r = c.post("/tickets/" + tickets[i].id + "/run", files[i], ada.auth());
            if (r.status == 200)
                ++ranked;
            else if (r.status == 503 && std::atoi(r.header("retry-after").c_str()) > 0)
                ++busy;
            else
                ++other;
        });
    }
    for (auto& s : senders) s.join();
    EXPECT_EQ(other.load(), 0);
    EXPECT_GE(ranked.load(), 1);
    EXPECT_GE(busy.load(), 1);
    EXPECT_EQ(ranked + busy, kRuns);
}

TEST_P(ApiTest, NoRunAnsweredRankedIsLostToAKillAndTheServerCarriesOn) {
    start({"--player-rate", "0"});
    constexpr int kRuns = 24;
    Player ada = client_->newPlayer();
    std::vector<TicketInfo> tickets;
    std::vector<std::string> files;
    for (int i = 0; i < kRuns; ++i) {
        tickets.push_back(client_->ticket(ada));
        files.push_back(recordRun(tickets.back().seed, kFrames));
        backdateTicket(db_->target(), tickets.back().id, kFrames * 1000 / 60);
    }
    std::mutex m;
    std::vector<std::string> rankedRuns;
    std::atomic<int> answered{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < 4; ++s) {
        senders.emplace_back([&, s] {
            Client c(server_->url());
            for (int i = s; i < kRuns; i += 4) {
                try {
                    auto r = c.post("/tickets/" + tickets[i].id + "/run", files[i], ada.auth());
                    // A full queue (a slow build's replays) is sent again, as the game does.
                    while (r.status == 503) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                        r = c.post("/tickets/" + tickets[i].id + "/run", files[i], ada.auth());
                    }
                    if (r.status == 200) {
                        std::lock_guard lock(m);
                        rankedRuns.push_back(json::parse(r.body)["run"]);
                    }
                    ++answered;
                } catch (const kavaroo::HttpError&) {
                    return;  // the server is gone
                }
            }
        });
    }
    // Killed outright in the middle of the submissions, once a third of them are ranked.
    const auto rankedSoFar = [&] {
        std::lock_guard lock(m);
        return rankedRuns.size();
    };
    while (rankedSoFar() < static_cast<std::size_t>(kRuns / 3) && answered.load() < kRuns)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->kill(SIGKILL);
    for (auto& s : senders) s.join();
    ASSERT_GE(rankedRuns.size(), static_cast<std::size_t>(kRuns / 3));
    start();
    for (const std::string& run : rankedRuns) {
        auto f = client_->get("/runs/" + run);
        EXPECT_EQ(f.status, 200) << run;
    }
    json board = json::parse(client_->get("/boards/distance", ada.auth()).body);
    EXPECT_EQ(board["you"]["player"], ada.id);
    ASSERT_EQ(play(ada).status, 200);
}

// Several servers share a PostgreSQL, not an SQLite file: this case is PostgreSQL's alone.
class SharedDatabaseTest : public ApiTest {};

TEST_P(SharedDatabaseTest, TwoServersOnOneDatabaseRankRunsAlike) {
    start();
    ServerProcess second(db_->target());
    Client other(second.url());
    std::vector<Player> players;
    for (int i = 0; i < 6; ++i) {
        Client& c = i % 2 ? other : *client_;
        players.push_back(c.newPlayer());
        TicketInfo t = c.ticket(players.back(), "daily");
        backdateTicket(db_->target(), t.id, kFrames * 1000 / 60);
        // The ticket from one server, the run to the other.
        Client& to = i % 2 ? *client_ : other;
        ASSERT_EQ(to.post("/tickets/" + t.id + "/run", recordRun(t.seed, kFrames), players.back().auth()).status, 200);
    }
    // Today's jungle: the same run for all, ranked by who reached it first, whichever server took it.
    json a = json::parse(client_->get("/boards/daily?period=day").body);
    json b = json::parse(other.get("/boards/daily?period=day").body);
    EXPECT_EQ(a["entries"], b["entries"]);
    ASSERT_EQ(a["entries"].size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a["entries"][i]["player"], players[i].id);
}

INSTANTIATE_TEST_SUITE_P(Backends, ApiTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         servertest::backendName);
INSTANTIATE_TEST_SUITE_P(Backends, SharedDatabaseTest, testing::Values(Backend::Postgres), servertest::backendName);

}  // namespace
