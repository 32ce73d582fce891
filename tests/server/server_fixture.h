#pragma once
// The real kavaroo-server for a test: started as its own process on a free loopback port over a
// fresh database, and players that play real runs (the desktop program records them with
// --record on the ticket's seed) and submit them over HTTP.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "http_client.h"
#include "server_process.h"
#include "temp_dir.h"

namespace servertest {

// `kavaroo-server --db target --port 0 --assets ... ARGS...`, listening.
class ServerProcess : public kavaroo::ServerProcess {
public:
    explicit ServerProcess(const std::string& target, const std::vector<std::string>& args = {});
};

struct Player {
    std::string id;
    std::string token;
    std::string auth() const { return "Bearer " + id + "." + token; }
};

struct TicketInfo {
    std::string id;
    std::uint64_t seed = 0;
};

// How a test run is played: by the player from the runner's start, or by the bot alone (a demo).
enum class Played { ByPlayer, Demo };

// A run of `frames` frames of the desktop program on `seed`, as its run file's bytes.
std::string recordRun(std::uint64_t seed, int frames, Played played = Played::ByPlayer);

class Client {
public:
    explicit Client(const std::string& url) : http_(url) {}
    kavaroo::HttpReply get(const std::string& target, const std::string& auth = "",
                           const std::vector<std::pair<std::string, std::string>>& headers = {});
    kavaroo::HttpReply post(const std::string& target, const std::string& body, const std::string& auth = "",
                            const std::string& method = "POST",
                            const std::vector<std::pair<std::string, std::string>>& headers = {});
    Player newPlayer();
    TicketInfo ticket(const Player& p, const std::string& board = "distance");

private:
    kavaroo::HttpClient http_;
};

// Moves a ticket's issue time back, as if the run had been played since: the wall time between
// ticket and submission is then that of the run, without the test waiting for it.
void backdateTicket(const std::string& target, const std::string& ticketId, std::int64_t millis);

}  // namespace servertest
