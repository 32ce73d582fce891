// The game as a client of a real kavaroo-server on loopback: the desktop's transport and the
// online client that the desktop and the page share, and the desktop program with --server.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "database_fixture.h"
#include "engine/log.h"
#include "online/online_client.h"
#include "runs/daily_jungle.h"
#include "server_fixture.h"
#include "thread_transport.h"

namespace {

using nlohmann::json;
using namespace servertest;
namespace fs = std::filesystem;

// The desktop's transport, with the path of every request it sent.
class LoggedTransport : public services::HttpTransport {
public:
    explicit LoggedTransport(const std::string& url) : inner_(url) {}
    std::string server() const override { return inner_.server(); }
    void send(services::HttpRequest request, std::function<void(services::HttpResponse)> done) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            paths_.push_back(request.method + " " + request.path);
        }
        inner_.send(std::move(request), std::move(done));
    }
    std::vector<std::string> paths() {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }

private:
    kavaroo::ThreadTransport inner_;
    std::mutex mutex_;
    std::vector<std::string> paths_;
};

// Waits (up to a minute: replays take a moment on a busy machine) until `done` holds.
bool eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool logHas(const std::string& part) {
    for (const std::string& line : engine::Log::instance().lines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

class GameClientTest : public testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<ServerProcess>(db_.target());
        http_ = std::make_unique<servertest::Client>(server_->url());
        engine::Log::instance().clear();
    }
    // A player made by the server, kept in the data folder as the game keeps it.
    Player signedInPlayer() {
        Player p = http_->newPlayer();
        fs::create_directories(data_.path());
        std::ofstream(data_ / online::Client::kPlayerFile) << p.id << "\n" << p.token << "\n";
        return p;
    }
    // A ticket and a run played on it that took its game time since.
    std::pair<online::Ticket, std::string> playedRun(const Player& p, int frames, uint64_t seedOffset = 0) {
        const TicketInfo t = http_->ticket(p);
        backdateTicket(db_.target(), t.id, frames * 1000 / 60);
        return {online::Ticket{t.id, "distance", t.seed, 0}, recordRun(t.seed + seedOffset, frames)};
    }

    FreshDatabase db_{Backend::Sqlite};
    testsupport::TempDir data_{"game-client"};
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<servertest::Client> http_;
};

TEST_F(GameClientTest, RunsQueuedWhileTheServerIsDownGoInOrderOnceEachWhenItAnswers) {
    const Player p = signedInPlayer();
    const auto first = playedRun(p, 300);
    const auto second = playedRun(p, 360);
    {
        // Nothing listens there: both wait in the outbox, in the order they ended.
        auto offline = std::make_shared<online::Client>(
            std::make_shared<kavaroo::ThreadTransport>("http://127.0.0.1:1"), data_.path().string());
        EXPECT_EQ(offline->submit(first.first, first.second), "");
        EXPECT_EQ(offline->submit(second.first, second.second), "");
        std::vector<online::QueuedRun> waiting;
        ASSERT_TRUE(eventually([&] { return logHas("waits"); }));
        waiting = online::Outbox(data_.path()).waiting();
        ASSERT_EQ(waiting.size(), 2u);
        EXPECT_EQ(waiting[0].ticket, first.first.id);
        EXPECT_EQ(waiting[1].ticket, second.first.id);
    }
    // The next launch, with the server up: the outbox goes first thing.
    auto transport = std::make_shared<LoggedTransport>(server_->url());
    auto online = std::make_shared<online::Client>(transport, data_.path().string());
    online->start();
    ASSERT_TRUE(eventually([&] { return online::Outbox(data_.path()).waiting().empty(); }));
    EXPECT_EQ(transport->paths(), (std::vector<std::string>{"POST /tickets/" + first.first.id + "/run",
                                                            "POST /tickets/" + second.first.id + "/run"}));
    const json board = json::parse(http_->get("/boards/distance?period=all", p.auth()).body);
    ASSERT_FALSE(board["you"].is_null());
    EXPECT_EQ(board["you"]["player"], p.id);
    EXPECT_NE(http_->get("/metrics").body.find("kavaroo_runs_ranked_total 2"), std::string::npos);
}

TEST_F(GameClientTest, ARefusedRunIsDroppedWithItsReasonLoggedAndTold) {
    const Player p = signedInPlayer();
    struct Case {
        const char* name;
        std::pair<online::Ticket, std::string> run;
        const char* reason;
        const char* notice;
    };
    const Case cases[] = {
        {"played on another seed", playedRun(p, 300, 1), "wrong_seed", "RUN NOT RANKED: wrong_seed"},
        // Sent long after its ticket, as a run that waited days in the outbox is.
        {"sent too late",
         [&] {
             auto r = playedRun(p, 300);
             backdateTicket(db_.target(), r.first.id, 3600 * 1000);
             return r;
         }(),
         "time_mismatch", "RUN NOT RANKED: SENT TOO LATE"},
    };
    for (const Case& c : cases) {
        engine::Log::instance().clear();
        std::vector<std::string> told;
        std::mutex toldMutex;
        auto client = std::make_shared<online::Client>(std::make_shared<kavaroo::ThreadTransport>(server_->url()),
                                                       data_.path().string(), [&](const std::string& text) {
                                                           std::lock_guard<std::mutex> lock(toldMutex);
                                                           told.push_back(text);
                                                       });
        EXPECT_EQ(client->submit(c.run.first, c.run.second), "") << c.name;
        ASSERT_TRUE(eventually([&] { return logHas("refused"); })) << c.name;
        EXPECT_TRUE(logHas(std::string("refused the run on ticket ") + c.run.first.id + ": " + c.reason)) << c.name;
        EXPECT_TRUE(online::Outbox(data_.path()).waiting().empty()) << c.name;
        std::lock_guard<std::mutex> lock(toldMutex);
        EXPECT_EQ(told, std::vector<std::string>{c.notice}) << c.name;
    }
}

TEST_F(GameClientTest, ThePlayerIsMadeOnceAndItsTokenKeptForItsOwnerAlone) {
    std::string id;
    {
        auto client = std::make_shared<online::Client>(std::make_shared<kavaroo::ThreadTransport>(server_->url()),
                                                       data_.path().string());
        client->start();
        ASSERT_TRUE(eventually([&] { return client->signedIn(); }));
        id = client->playerId();
    }
    struct stat st {};
    ASSERT_EQ(::stat((data_ / online::Client::kPlayerFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(data_ / online::Client::kPlayerFile);
    std::string storedId, token;
    in >> storedId >> token;
    EXPECT_EQ(storedId, id);
    EXPECT_EQ(http_->get("/players/me", "Bearer " + id + "." + token).status, 200);
    EXPECT_FALSE(logHas(token));
    // The next launch signs in as the same player, asking the server for no new one.
    auto transport = std::make_shared<LoggedTransport>(server_->url());
    auto again = std::make_shared<online::Client>(transport, data_.path().string());
    again->start();
    EXPECT_EQ(again->playerId(), id);
    EXPECT_TRUE(transport->paths().empty());
}

TEST_F(GameClientTest, TheDesktopProgramsRunsMidSessionAreRankedAndTheBestRunIsTheRunsOwn) {
    // The splash, the home menu's play, a run into the first hazard; then the result screen's
    // play again and a second run, begun after all that the session played before it.
    const std::string script = data_ / "two-runs.txt";
    std::ofstream(script) << "220 down 0 640 300\n221 up 0 640 300\n300 down 0 640 400\n301 up 0 640 400\n"
                             "351 down 3 1100 100\n850 up 3 1100 100\n860 down 1 640 220\n861 up 1 640 220\n"
                             "940 down 1 640 400\n941 up 1 640 400\n990 down 2 1100 100\n";
    const std::string data = data_ / "data";
    const std::string command = std::string(KAVAROO_BINARY_DIR) +
                                "/desktop/kavaroo --headless --frames 1500 --log --server " + server_->url() +
                                " --data-dir " + data + " --input " + script + " 2>" + (data_ / "log");
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream logFile(data_ / "log");
    const std::string log(std::istreambuf_iterator<char>(logFile), {});
    size_t ranked = 0;
    for (size_t at = log.find("is ranked"); at != std::string::npos; at = log.find("is ranked", at + 1)) ++ranked;
    EXPECT_EQ(ranked, 2u) << log;
    EXPECT_NE(http_->get("/metrics").body.find("kavaroo_runs_ranked_total 2"), std::string::npos);
    EXPECT_TRUE(online::Outbox(data).waiting().empty());
    // The best run kept is the run's own file: it verifies as a launch on its ticket's seed.
    const std::string verify =
        std::string(KAVAROO_BINARY_DIR) + "/desktop/kavaroo --verify " + data + "/best.run 2>/dev/null";
    EXPECT_EQ(std::system(verify.c_str()), 0);
}

// The home menu's daily button, online (a daily ticket, ranked on the daily board) and with
// no server (today's seed all the same, unranked and said so).
TEST_F(GameClientTest, TheDailyButtonPlaysTodaysSeedRankedOnTheDailyBoardOnlineAndUnrankedWithout) {
    // The splash, the daily button, a run into the first hazard and its result screen.
    const std::string script = data_ / "daily.txt";
    std::ofstream(script) << "220 down 0 880 300\n221 up 0 880 300\n300 down 0 640 400\n301 up 0 640 400\n"
                             "351 down 3 1100 100\n";
    const std::string seed = "seed " + std::to_string(runs::dailySeed(runs::today()));
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        const std::string data = data_ / (online ? "online" : "offline");
        const std::string command = std::string(KAVAROO_BINARY_DIR) +
                                    "/desktop/kavaroo --headless --frames 1100 --log" +
                                    (online ? " --server " + server_->url() : std::string()) + " --data-dir " + data +
                                    " --input " + script + " 2>" + (data_ / "log");
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream logFile(data_ / "log");
        const std::string log(std::istreambuf_iterator<char>(logFile), {});
        EXPECT_NE(log.find(seed), std::string::npos) << log;
        EXPECT_EQ(log.find("is ranked") != std::string::npos, online) << log;
        EXPECT_EQ(log.find("DAILY JUNGLE OFFLINE: NOT RANKED") != std::string::npos, !online) << log;
        // The best run kept is the daily run's own file, played again as a launch on today's seed.
        const std::string verify =
            std::string(KAVAROO_BINARY_DIR) + "/desktop/kavaroo --verify " + data + "/best.run 2>/dev/null";
        EXPECT_EQ(std::system(verify.c_str()), 0);
    }
    const json daily = json::parse(http_->get("/boards/daily").body);
    ASSERT_EQ(daily["entries"].size(), 1u) << daily.dump();
    EXPECT_GT(daily["entries"][0]["distance"].get<double>(), 0);
}

}  // namespace

namespace {

TEST_F(GameClientTest, ALaunchOnTheHomeMenuSignsInOnTheServer) {
    // The home menu makes its Play Games service as the game launches: online it must already
    // answer from the server, or the leaderboard shows only the local board.
    const std::string data = data_ / "data";
    const std::string command = std::string(KAVAROO_BINARY_DIR) +
                                "/desktop/kavaroo --headless --start home --frames 180 --server " + server_->url() +
                                " --data-dir " + data + " 2>" + (data_ / "log");
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(fs::exists(fs::path(data) / online::Client::kPlayerFile));
}

}  // namespace
