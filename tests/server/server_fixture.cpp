#include "server_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "sql.h"

namespace servertest {

ServerProcess::ServerProcess(const std::string& target, const std::vector<std::string>& args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> argv = {KAVAROO_SERVER_PROGRAM, "--db", target, "--port", "0", "--assets",
                                     KAVAROO_ASSETS_DIR};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c = 0;
    pollfd pfd{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&pfd, 1, 30000) == 1 && read(out[0], &c, 1) == 1) line += c;
    close(out[0]);
    std::size_t at = line.find("http://");
    if (at == std::string::npos) {
        kill();
        throw std::runtime_error("kavaroo-server did not start: " + line);
    }
    url_ = line.substr(at, line.find(' ', at) - at);
}

ServerProcess::~ServerProcess() {
    kill(SIGTERM);
}

void ServerProcess::kill(int signal) {
    if (pid_ < 0) return;
    ::kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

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
    if (std::system(command.str().c_str()) != 0) throw std::runtime_error("cannot record a run: " + command.str());
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

kavaroo::HttpReply Client::get(const std::string& target, const std::string& auth,
                               const std::vector<std::pair<std::string, std::string>>& headers) {
    auto h = headers;
    if (!auth.empty()) h.emplace_back("Authorization", auth);
    return http_.request("GET", target, "", h);
}

kavaroo::HttpReply Client::post(const std::string& target, const std::string& body, const std::string& auth,
                                const std::string& method,
                                const std::vector<std::pair<std::string, std::string>>& headers) {
    auto h = headers;
    if (!auth.empty()) h.emplace_back("Authorization", auth);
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
    server::openSqlConnection(target)->run("backdate", "UPDATE tickets SET issued_at = issued_at - $2 WHERE id = $1",
                                           {ticketId, millis});
}

}  // namespace servertest
