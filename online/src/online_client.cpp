/*
 * Keeps an anonymous player, fetches tickets and boards, and delivers finished runs to the
 * leaderboard server. Requests go through the transport and continue in its callbacks, each of
 * which that uses the client holds a shared pointer to it. mutex_ guards the player's id and
 * token, the callers waiting for sign-in and the two in-progress flags. A finished run is written
 * to the outbox first; sendOutbox() then starts a chain in which each answer triggers the next
 * send, and sending_ keeps a second chain from starting.
 */
#include "online/online_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "json98/json98.h"

namespace fs = std::filesystem;

namespace online {

namespace {
// The player's id and token, readable and writable by its owner alone: the token is the
// player's password. Written to a temporary file made with those rights, then renamed.
std::string savePlayer(const std::string& path, const std::string& id, const std::string& token) {
    std::error_code ec;
    // An error here is not checked, as a folder that is missing makes the open() below fail.
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temporary = path + ".tmp";
    ::unlink(temporary.c_str());
    // The mode counts only when the file is created, so a leftover temporary file is unlinked
    // first and O_EXCL refuses one that is still there.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return "cannot write " + temporary;
    const std::string text = id + "\n" + token + "\n";
    // A short write counts as a failure. The fsync comes before the rename, so that the final name
    // is not given to data that has not reached the disk.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return "cannot write " + path;
    }
    return {};
}

// A text; empty for anything else.
std::string text(const json98::Json& j) {
    return j.type() == json98::Json::STRING ? j.string_value() : std::string();
}

// Lower-case digits only: "AB" fails for length 2, "ab" passes.
bool isHex(const std::string& s, size_t length) {
    if (s.size() != length) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The reason of a refused run, or the error code of another answer.
std::string refusal(const services::HttpResponse& r) {
    // Tries the reason, then the error code, then the number: a 503 whose body has neither gives
    // "status 503".
    const json98::Json body = json98::Json::parse(r.body);
    const std::string reason = text(body["reason"]);
    if (!reason.empty()) return reason;
    const std::string error = text(body["error"]);
    return error.empty() ? "status " + std::to_string(r.status) : error;
}
}  // namespace

Client::Client(std::shared_ptr<services::HttpTransport> transport, std::string dataDir,
               std::function<void(const std::string&)> notify)
    : transport_(std::move(transport)), dataDir_(std::move(dataDir)), outbox_(dataDir_), notify_(std::move(notify)) {
    // A missing or malformed file leaves the id empty, which means "no player" everywhere else,
    // and the next signIn() asks for a new one. No lock is needed, as no other thread can know the
    // object yet.
    std::ifstream in(playerFile());
    std::string id, token;
    if (in >> id >> token && isHex(id, 32) && isHex(token, 64)) {
        id_ = id;
        token_ = token;
    }
}

std::string Client::playerFile() const {
    return (fs::path(dataDir_) / kPlayerFile).string();
}

bool Client::signedIn() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !id_.empty();
}

std::string Client::playerId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return id_;
}

// Locks mutex_ itself, so it must not be called with the lock held: std::mutex is not recursive.
std::string Client::authorization() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return "Bearer " + id_ + "." + token_;
}

void Client::start() {
    signIn([](bool) {});
}

void Client::signIn(std::function<void(bool)> done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!id_.empty()) {
            engine::log("online: player %s on %s", id_.c_str(), transport_->server().c_str());
        } else {
            // Callers that come while a request is under way only join the list. One answer serves
            // them all, and just one player is created.
            waitingForPlayer_.push_back(std::move(done));
            if (signingIn_) return;
            signingIn_ = true;
            transport_->send({"POST", "/players", {}, ""}, [this, self = shared_from_this()](services::HttpResponse r) {
                const json98::Json body = json98::Json::parse(r.body);
                const std::string id = text(body["id"]);
                const std::string token = text(body["token"]);
                std::vector<std::function<void(bool)>> waiting;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    signingIn_ = false;
                    // Taken out under the lock but called after it is released, because a callback
                    // may call back into the client, and signedIn() locks the same mutex.
                    waiting.swap(waitingForPlayer_);
                }
                // Both parts are checked as strictly as when the file is loaded, so a player saved
                // here is accepted at the next start.
                const bool made = r.status == 201 && isHex(id, 32) && isHex(token, 64);
                if (!made) {
                    engine::log("online: no player from %s (%s)", transport_->server().c_str(),
                                r.status == 0 ? r.error.c_str() : refusal(r).c_str());
                } else {
                    std::lock_guard<std::mutex> lock(mutex_);
                    const std::string problem = savePlayer(playerFile(), id, token);
                    if (!problem.empty())
                        engine::log("online: %s; the player lasts this session only", problem.c_str());
                    // Set even when saving failed, so this session can still play online.
                    id_ = id;
                    token_ = token;
                    engine::log("online: new player %s on %s", id_.c_str(), transport_->server().c_str());
                }
                for (const auto& w : waiting) w(made);
                // Comes after id_ is set, since sendOutbox() does nothing without a player.
                if (made) sendOutbox();
            });
            return;
        }
    }
    // Reached only when the player was already there, with the lock released.
    done(true);
    sendOutbox();
}

void Client::unlockAchievement(const std::string& id) {
    // Without a player the achievement is neither sent nor remembered for later.
    if (!signedIn()) return;
    transport_->send({"PUT", "/players/me/achievements/" + id, {{"Authorization", authorization()}}, ""},
                     [id](services::HttpResponse r) {
                         if (r.status != 200)
                             engine::log("online: the achievement %s is kept here only (%s)", id.c_str(),
                                         r.status == 0 ? r.error.c_str() : refusal(r).c_str());
                     });
}

void Client::fetchBoard(const std::string& request, std::function<void(std::optional<std::string>)> done) {
    services::HttpRequest get{"GET", request, {}, ""};
    // A board can be read without a player; the request then carries no authorization.
    if (signedIn()) get.headers.push_back({"Authorization", authorization()});
    transport_->send(std::move(get), [done = std::move(done)](services::HttpResponse r) {
        done(r.status == 200 ? std::optional<std::string>(std::move(r.body)) : std::nullopt);
    });
}

void Client::requestTicket(const std::string& board, std::function<void(std::optional<Ticket>)> done) {
    if (!signedIn()) {
        // Signs in for the sake of a later run, while this one gets its "no ticket" without
        // waiting for the server.
        start();
        done(std::nullopt);
        return;
    }
    services::HttpRequest request{
        "POST", "/tickets", {{"Authorization", authorization()}}, "{\"board\":\"" + board + "\"}"};
    request.headers.push_back({"Content-Type", "application/json"});
    transport_->send(
        std::move(request), [this, self = shared_from_this(), done = std::move(done)](services::HttpResponse r) {
            if (r.status != 201) {
                engine::log("online: no ticket (%s)", r.status == 0 ? r.error.c_str() : refusal(r).c_str());
                done(std::nullopt);
                // Even a refusal shows that the server answers, so waiting runs are tried. With
                // status 0 there was no answer, and they stay.
                if (r.status != 0) sendOutbox();
                return;
            }
            const json98::Json body = json98::Json::parse(r.body);
            Ticket t;
            t.id = text(body["ticket"]);
            t.board = text(body["board"]);
            // A seed has at most 32 bits (more than a long of the page's build holds), which a
            // double holds exactly.
            const double seed = body["seed"].double_value(-1.0);
            // The bound is 2 to the power of 64. Converting a double outside the range of uint64_t
            // is undefined, so the range is checked before the cast.
            t.seed = seed >= 0 && seed < 18446744073709551616.0 ? static_cast<uint64_t>(seed) : 0;
            t.rulesVersion = static_cast<uint32_t>(body["rules_version"].long_value(0));
            done(t.id.empty() || seed < 0 ? std::nullopt : std::optional<Ticket>(t));
            sendOutbox();  // the server answers again: what waited goes now
        });
}

std::string Client::submit(const Ticket& ticket, const std::string& runFile) {
    const std::string problem = outbox_.add(ticket.id, runFile);
    if (!problem.empty()) {
        engine::log("online: the run on ticket %s is not kept: %s", ticket.id.c_str(), problem.c_str());
        return problem;
    }
    sendOutbox();
    // Empty means that the run is kept in the outbox, not that the server has taken or ranked it.
    return {};
}

void Client::sendOutbox() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Testing and setting the flag under one lock lets a single caller start the chain. A call
        // that finds it running can leave, as sendNext() lists the outbox again after each run
        // that is done with.
        if (sending_ || id_.empty()) return;
        sending_ = true;
    }
    sendNext();
}

// Runs only while sending_ is set, and with mutex_ free. Each way out either leaves a request in
// flight or clears the flag; otherwise no later sendOutbox() would send anything.
void Client::sendNext() {
    const std::vector<QueuedRun> waiting = outbox_.waiting();
    std::optional<std::string> bytes;
    if (!waiting.empty()) bytes = Outbox::read(waiting.front());
    if (waiting.empty() || !bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        sending_ = false;
        return;
    }
    const QueuedRun run = waiting.front();
    services::HttpRequest request{
        "POST", "/tickets/" + run.ticket + "/run", {{"Authorization", authorization()}}, *bytes};
    request.headers.push_back({"Content-Type", "application/octet-stream"});
    transport_->send(std::move(request), [this, self = shared_from_this(), run](services::HttpResponse r) {
        if (r.status == 200) {
            const json98::Json body = json98::Json::parse(r.body);
            engine::log("online: the run on ticket %s is ranked (%ld miles, rank %ld)", run.ticket.c_str(),
                        body["distance"].long_value(0), body["ranks"]["distance"]["all"].long_value(0));
            // Has to come before sendNext(), which would otherwise find the same run at the front
            // and send it again.
            Outbox::remove(run);
        } else if (r.status == 0 || r.status == 429 || r.status >= 500) {
            // Not taken now, and the ticket is not spent: it waits for the server's next answer.
            engine::log("online: the run on ticket %s waits (%s)", run.ticket.c_str(),
                        r.status == 0 ? r.error.c_str() : refusal(r).c_str());
            // No timer retries: the run stays first in the outbox until a submit, a ticket answer
            // or a sign-in calls sendOutbox() again.
            std::lock_guard<std::mutex> lock(mutex_);
            sending_ = false;
            return;
        } else {
            // Any other status, such as 404, is final: the player is told, and the run is removed
            // so that it does not hold up those behind it.
            const std::string why = refusal(r);
            engine::log("online: the server refused the run on ticket %s: %s", run.ticket.c_str(), why.c_str());
            if (notify_) notify_(why == "time_mismatch" ? "RUN NOT RANKED: SENT TOO LATE" : "RUN NOT RANKED: " + why);
            Outbox::remove(run);
        }
        sendNext();
    });
}

}  // namespace online
