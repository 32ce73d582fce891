/*
 * Runs the real server program against a given database and gives tests the steps a player takes.
 * A test usually creates a player, takes a ticket, records a run on that ticket's seed and posts
 * its bytes. The plain HTTP calls return every reply as it came, so refusals can be tested, while
 * the player, ticket and recording helpers throw when their step fails. Backdating bypasses the
 * server and changes the ticket's row directly.
 */
#include "server_fixture.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "sql.h"

namespace servertest {

namespace {
std::vector<std::string> serverArgs(const std::string& target, const std::vector<std::string>& args) {
    // Port 0 lets the system pick a free port, so servers running side by side do not collide.
    std::vector<std::string> all = {"--db", target, "--port", "0", "--assets", KAVAROO_ASSETS_DIR};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}
}  // namespace

ServerProcess::ServerProcess(const std::string& target, const std::vector<std::string>& args)
    : kavaroo::ServerProcess(KAVAROO_SERVER_PROGRAM, serverArgs(target, args)) {}

std::string recordRun(std::uint64_t seed, int frames, Played played) {
    testsupport::TempDir dir("server-run");
    std::string file = dir / "run.kvr";
    std::ostringstream command;
    command << KAVAROO_BINARY_DIR << "/desktop/kavaroo --headless --start runner --frames " << frames << " --seed "
            << seed << " --data-dir " << (dir / "data") << " --record " << file;
    // The demo run's script holds the pedal and jumps; the bot plays without one.
    if (played == Played::ByPlayer) command << " --input " << KAVAROO_SOURCE_DIR << "/desktop/demo-run.txt";
    if (played == Played::Demo) command << " --autoplay";
    command << " >/dev/null 2>&1";
    // The program's output is thrown away, so the error carries the whole command line for running
    // it again by hand.
    if (std::system(command.str().c_str()) != 0) throw std::runtime_error("cannot record a run: " + command.str());
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

kavaroo::HttpReply Client::get(const std::string& target, const std::string& auth,
                               const std::vector<std::pair<std::string, std::string>>& headers) {
    auto h = headers;
    // Without credentials no header is sent at all, which the server reads as an anonymous
    // request.
    if (!auth.empty()) h.emplace_back("Authorization", auth);
    return http_.request("GET", target, "", h);
}

kavaroo::HttpReply Client::post(const std::string& target, const std::string& body, const std::string& auth,
                                const std::string& method,
                                const std::vector<std::pair<std::string, std::string>>& headers) {
    auto h = headers;
    if (!auth.empty()) h.emplace_back("Authorization", auth);
    // The method is a parameter, so other requests with a body take this path too.
    return http_.request(method, target, body, h);
}

Player Client::newPlayer() {
    auto r = post("/players", "");
    if (r.status != 201) throw std::runtime_error("no player: " + r.body);
    auto j = nlohmann::json::parse(r.body);
    return Player{j["id"], j["token"]};
}

TicketInfo Client::ticket(const Player& p, const std::string& board) {
    auto r = post("/tickets", "{\"board\":\"" + board + "\"}", p.auth());
    if (r.status != 201) throw std::runtime_error("no ticket: " + r.body);
    auto j = nlohmann::json::parse(r.body);
    return TicketInfo{j["ticket"], j["seed"]};
}

void backdateTicket(const std::string& target, const std::string& ticketId, std::int64_t millis) {
    // The values bind by number, not by where they stand in the text: $1 is the ticket, $2 the
    // milliseconds. With 60000 the ticket looks issued a minute earlier.
    server::openSqlConnection(target)->run("backdate", "UPDATE tickets SET issued_at = issued_at - $2 WHERE id = $1",
                                           {ticketId, millis});
}

}  // namespace servertest
