/*
 * Answers a game server's HTTP API: it creates players and tickets, serves boards and run files,
 * and turns a submitted run into a ranked one. handle() wraps the responder so that CORS headers
 * and counting happen in one place, then route() picks a branch by path and method; a branch
 * responds itself or throws, and handle() turns the exception into an error response. A submitted
 * run is first checked against its ticket and then handed to the verifier pool, whose callback
 * sends the answer. That callback uses the Api, the store and the metrics, so all three must
 * outlive the queued jobs.
 */
#include "api.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>

#include "api_error.h"
#include "credentials.h"
#include "request_parsers.h"
#include "run_facts.h"
#include "runs/daily_jungle.h"

namespace server {
namespace {

using nlohmann::json;

// Clock for the rate limiters: unlike the system time, it does not jump when somebody sets the
// clock.
std::int64_t steadyMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Used for the page's entries, "you" and "around", so a client reads all three in the same shape.
json entryJson(const BoardEntry& e) {
    return {{"rank", e.rank},         {"player", e.playerId}, {"name", e.name},
            {"distance", e.distance}, {"run", e.runId},       {"reached_at", e.reachedAt}};
}

std::string periodKeyText(const BoardKey& key) {
    switch (key.period) {
        case Period::Day:
            return dayText(key.periodKey);
        case Period::Week:
            // Week 1 starts on day 1 * 7 - 3 = 4 and week 2 on day 11, which are Mondays when day
            // 0 is Thursday, 1 January 1970.
            return dayText(key.periodKey * 7 - 3);  // its Monday
        case Period::All:
            break;
    }
    return "";
}

// /tickets/<id>/run -> <id>; empty when the path is not of that shape.
constexpr std::size_t kMaxAchievementId = 64;

// "/tickets/ab/run" has 15 characters, 9 of prefix and 4 of suffix, which leaves "ab". The size
// test uses <= so that an empty id is no match and prefix and suffix cannot overlap. The id may
// still hold slashes or other characters, so callers check its form.
std::string idBetween(const std::string& path, const std::string& prefix, const std::string& suffix) {
    if (path.size() <= prefix.size() + suffix.size() || path.compare(0, prefix.size(), prefix) != 0) return "";
    if (path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) return "";
    return path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
}

}  // namespace

// Leaves contentType at its default; the metrics and run file branches overwrite it afterwards.
HttpResponse jsonResponse(int status, const std::string& body) {
    HttpResponse r;
    r.status = status;
    r.body = body;
    return r;
}

HttpResponse errorResponse(const ApiError& error) {
    HttpResponse r = jsonResponse(error.status(), json{{"error", error.code()}, {"message", error.what()}}.dump());
    if (error.retryAfter() > 0) r.headers.emplace_back("Retry-After", std::to_string(error.retryAfter()));
    // HTTP expects a 401 to name the scheme the client should use.
    if (error.status() == 401) r.headers.emplace_back("WWW-Authenticate", "Bearer");
    return r;
}

// The limiters' second argument is ten seconds' worth of the rate with a floor: 120 a minute per
// address gives 20, while 30 a minute gives 10 instead of 5. They read settings_, not the
// parameter, which has been moved from, so settings_ must stay declared before them in the class.
Api::Api(ApiSettings settings, Store& store, VerifierPool& verifier, Metrics& metrics)
    : settings_(std::move(settings)),
      store_(store),
      verifier_(verifier),
      metrics_(metrics),
      byAddress_(settings_.addressPerMinute, std::max(10.0, settings_.addressPerMinute / 6)),
      byPlayer_(settings_.playerPerMinute, std::max(5.0, settings_.playerPerMinute / 6)) {}

void Api::handle(const HttpRequest& request, Respond respond) {
    // Every answer passes here: the page's origin gets its CORS headers, the counters their count.
    const std::string& origin = request.header("origin");
    bool allowed = !origin.empty() && settings_.origins.count(origin);
    // Shared, because route() sets the name after the lambda below has copied the pointer, and a
    // verifier callback may read it once handle() has returned.
    auto routeName = std::make_shared<std::string>("unknown");
    Respond finish = [this, respond, allowed, origin, routeName](HttpResponse r) {
        if (allowed) {
            r.headers.emplace_back("Access-Control-Allow-Origin", origin);
            r.headers.emplace_back("Access-Control-Expose-Headers", "Retry-After");
        }
        // Sent to every origin, allowed or not: the headers depend on Origin, so a cache must not
        // give one origin's copy to another.
        r.headers.emplace_back("Vary", "Origin");
        metrics_.request(*routeName, r.status);
        respond(std::move(r));
    };
    // Answered before route(), because browsers send a preflight without credentials; it uses up
    // no rate allowance either.
    if (request.method == "OPTIONS") {
        *routeName = "preflight";
        if (!allowed) {
            finish(errorResponse(ApiError(403, "origin_not_allowed", "this origin may not call the server")));
            return;
        }
        HttpResponse r;
        r.status = 204;
        r.contentType.clear();
        r.headers = {{"Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS"},
                     {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
                     {"Access-Control-Max-Age", "600"}};
        finish(std::move(r));
        return;
    }
    // Handlers are tried in order, so the general std::exception has to stay last or it would take
    // the others' errors and answer 500.
    try {
        route(request, finish, *routeName);
    } catch (const ApiError& e) {
        finish(errorResponse(e));
    } catch (const SqlError& e) {
        // The database's own text goes to stderr; the client gets a fixed message and a
        // Retry-After of 2 seconds.
        std::fprintf(stderr, "kavaroo-server: database: %s\n", e.what());
        finish(errorResponse(ApiError(503, "database_unavailable", "the database did not answer", 2)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavaroo-server: %s\n", e.what());
        finish(errorResponse(ApiError(500, "internal", "the server failed on this request")));
    }
}

// createPlayer() was given the token's hash, not the token, so the presented token is hashed
// before the comparison. An unknown id and a wrong token get the same answer.
PlayerRecord Api::authenticate(const HttpRequest& request) {
    auto credentials = parseAuthorization(request.header("authorization"));
    if (!credentials) throw ApiError(401, "no_credentials", "this needs Authorization: Bearer <player>.<token>");
    auto player = store_.findPlayer(credentials->playerId);
    // The stored hash against the presented token's, in constant time: no timing tells how
    // much of a guessed token was right.
    if (!player || !constantTimeEquals(player->tokenHash, sha256Hex(credentials->token))) {
        throw ApiError(401, "bad_credentials", "no player has this id and token");
    }
    return *player;
}

// Call it after authenticate(), so that requests count against a player only once the token has
// matched. A rate of zero or less turns the limit off.
void Api::limitPlayer(const std::string& playerId) {
    if (settings_.playerPerMinute <= 0) return;
    // take() gives 0 when the request may pass, otherwise the wait that goes out as Retry-After.
    if (int wait = byPlayer_.take(playerId, steadyMillis())) {
        throw ApiError(429, "rate_limited", "too many requests from this player", wait);
    }
}

// A branch must either respond or throw, not both, or the client would be answered twice. It sets
// routeName before its work, so that failures are counted under the route too.
void Api::route(const HttpRequest& request, const Respond& respond, std::string& routeName) {
    const std::string& m = request.method;
    const std::string& path = request.path;
    // Health and metrics come before the address limit, so frequent probes are not answered with
    // 429.
    if (path == "/healthz" && m == "GET") {
        routeName = "healthz";
        bool ok = store_.healthy();
        respond(jsonResponse(ok ? 200 : 503, ok ? R"({"status":"ok"})" : R"({"status":"database_unavailable"})"));
        return;
    }
    if (path == "/metrics" && m == "GET") {
        routeName = "metrics";
        // The queue length is sampled here, just before the text is built, so it is current for
        // each scrape.
        metrics_.queueLength(verifier_.queued());
        HttpResponse r = jsonResponse(200, metrics_.text());
        r.contentType = "text/plain; version=0.0.4";
        respond(std::move(r));
        return;
    }
    // Throws before a route is named, so these refusals are counted as "unknown".
    if (settings_.addressPerMinute > 0) {
        if (int wait = byAddress_.take(request.address, steadyMillis())) {
            throw ApiError(429, "rate_limited", "too many requests from this address", wait);
        }
    }
    if (path == "/players" && m == "POST") {
        routeName = "create_player";
        // This answer is the one place the token appears in clear; the store gets its hash, so a
        // lost token cannot be read back.
        std::string token = randomHex(kTokenBytes);
        std::string id = store_.createPlayer(sha256Hex(token), nowMillis());
        respond(jsonResponse(201, json{{"id", id}, {"token", token}}.dump()));
        return;
    }
    if (path == "/players/me" && m == "GET") {
        routeName = "player";
        // Plain reads like this one are held by the address limit alone; the branches that write
        // for a player also call limitPlayer().
        PlayerRecord p = authenticate(request);
        respond(jsonResponse(200, json{{"id", p.id}, {"name", p.name}}.dump()));
        return;
    }
    if (path == "/players/me/name" && m == "PUT") {
        routeName = "set_name";
        PlayerRecord p = authenticate(request);
        limitPlayer(p.id);
        std::string name = parseNameBody(request.body);
        store_.setName(p.id, name);
        respond(jsonResponse(200, json{{"id", p.id}, {"name", name}}.dump()));
        return;
    }
    if (path == "/players/me/achievements" && m == "GET") {
        routeName = "achievements";
        PlayerRecord p = authenticate(request);
        respond(jsonResponse(200, json{{"achievements", store_.achievements(p.id)}}.dump()));
        return;
    }
    if (std::string id = idBetween(path, "/players/me/achievements/", ""); !id.empty() && m == "PUT") {
        routeName = "unlock_achievement";
        PlayerRecord p = authenticate(request);
        limitPlayer(p.id);
        // The game's own ids: a word of letters, digits, '_' and '-'.
        const bool word = id.size() <= kMaxAchievementId && std::all_of(id.begin(), id.end(), [](char c) {
                              // The cast matters: a byte of a UTF-8 letter can be a negative char,
                              // and isalnum() is undefined for those.
                              return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
                          });
        if (!word)
            throw ApiError(400, "bad_achievement", "an achievement's id has 1 to 64 letters, digits, '_' or '-'");
        // The answer carries the time the store hands back, not the one passed in.
        const Millis at = store_.unlockAchievement(p.id, id, nowMillis());
        respond(jsonResponse(200, json{{"achievement", id}, {"unlocked_at", at}}.dump()));
        return;
    }
    if (path == "/tickets" && m == "POST") {
        routeName = "create_ticket";
        PlayerRecord p = authenticate(request);
        limitPlayer(p.id);
        Ticket t;
        t.id = randomHex(kTicketIdBytes);
        t.playerId = p.id;
        t.board = parseTicketBody(request.body);
        t.issuedAt = nowMillis();
        // Taken from issuedAt rather than a second clock reading, so a ticket made around midnight
        // cannot have a day that disagrees with its time.
        t.day = dayOf(t.issuedAt);
        // Daily tickets of one day share a seed, so their players meet the same run; other boards
        // draw a new seed for each ticket.
        t.seed = t.board == Board::Daily ? runs::dailySeed(t.day) : randomSeed();
        t.rulesVersion = currentRulesVersion();
        // Stored before the answer, so a client never holds a ticket that submit() cannot find.
        store_.createTicket(t);
        respond(jsonResponse(201, json{{"ticket", t.id},
                                       {"board", boardName(t.board)},
                                       {"seed", t.seed},
                                       {"rules_version", t.rulesVersion},
                                       {"day", dayText(t.day)},
                                       {"issued_at", t.issuedAt}}
                                      .dump()));
        return;
    }
    if (std::string id = idBetween(path, "/tickets/", "/run"); !id.empty() && m == "POST") {
        routeName = "submit_run";
        submit(request, id, respond);
        return;
    }
    if (path.rfind("/boards/", 0) == 0 && m == "GET") {
        routeName = "board";
        respond(board(request));
        return;
    }
    if (std::string id = idBetween(path, "/runs/", ""); !id.empty() && m == "GET") {
        routeName = "run_file";
        // A malformed id gets the same 404 as an unknown one, without a database query.
        if (!isHexId(id, 32)) throw ApiError(404, "no_such_run", "no ranked run has this id");
        auto file = store_.runFile(id);
        if (!file) throw ApiError(404, "no_such_run", "no ranked run has this id");
        HttpResponse r = jsonResponse(200, std::move(*file));
        r.contentType = "application/octet-stream";
        // 31536000 seconds are 365 days. Caches may keep the file that long without asking again,
        // so the bytes behind a run id must not change.
        r.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
        respond(std::move(r));
        return;
    }
    // A known path with the wrong method ends here too, as 404. The path is cut to 64 characters
    // to keep the message short.
    throw ApiError(404, "no_such_route", m + " " + path.substr(0, 64) + " is not part of this server's API");
}

HttpResponse Api::board(const HttpRequest& request) {
    std::string name = request.path.substr(std::string("/boards/").size());
    BoardRequest r = parseBoardRequest(name, parseQuery(request.query), dayOf(nowMillis()));
    std::optional<PlayerRecord> player;
    // Credentials are optional here, but wrong ones give 401 rather than an anonymous page.
    if (!request.header("authorization").empty()) player = authenticate(request);
    auto entries = store_.boardPage(r.key, r.after, r.limit + 1);
    json out = {{"board", boardName(r.key.board)}, {"period", periodName(r.key.period)}};
    if (r.key.period != Period::All) out["from"] = periodKeyText(r.key);
    // One entry more than asked says whether a next page exists.
    bool more = static_cast<int>(entries.size()) > r.limit;
    if (more) entries.pop_back();
    out["entries"] = json::array();
    for (const auto& e : entries) out["entries"].push_back(entryJson(e));
    // The extra entry is gone by now, so the cursor names the last one shown: with a limit of 10,
    // 11 are fetched, the 11th is dropped and the 10th becomes the cursor.
    out["next"] = more ? json(cursorText(entries.back())) : json(nullptr);
    if (player) {
        auto mine = store_.standing(r.key, player->id);
        // Null means the player has no place on this board; without credentials the field is
        // absent.
        out["you"] = mine ? entryJson(*mine) : json(nullptr);
        if (mine && r.around > 0) {
            out["around"] = json::array();
            for (const auto& e : store_.around(r.key, *mine, r.around)) out["around"].push_back(entryJson(e));
        }
    }
    return jsonResponse(200, out.dump());
}

// With spend the ticket is closed before the answer is built, so the player needs a new one. If
// the store throws, the refusal is not counted and the client gets a 503 instead of this 422.
HttpResponse Api::refuse(const Ticket& ticket, const std::string& reason, const std::string& message, bool spend) {
    if (spend) store_.refuseTicket(ticket.id);
    metrics_.refusal(reason);
    return jsonResponse(422, json{{"error", "refused"}, {"reason", reason}, {"message", message}}.dump());
}

void Api::submit(const HttpRequest& request, const std::string& ticketId, const Respond& respond) {
    PlayerRecord player = authenticate(request);
    limitPlayer(player.id);
    if (!isHexId(ticketId, 32)) throw ApiError(404, "no_such_ticket", "no ticket has this id");
    auto found = store_.findTicket(ticketId);
    if (!found) throw ApiError(404, "no_such_ticket", "no ticket has this id");
    const Ticket ticket = *found;
    if (ticket.playerId != player.id) {
        // Not spent, so one player's request cannot use up another's ticket.
        respond(refuse(ticket, "other_player", "this ticket was given to another player", false));
        return;
    }
    // An early exit only: two submissions of one ticket can both pass here, and rankRun() settles
    // which one counts.
    if (ticket.state != "open") {
        respond(refuse(ticket, "reused_ticket", "this ticket has been used", false));
        return;
    }
    // Thrown, not refused, so the ticket stays open; it also comes before any parsing of the body.
    if (request.body.size() > maxRunFileBytes()) throw ApiError(413, "too_large", "the run file is too long");
    RunFacts facts;
    try {
        facts = readRunFacts(request.body);
    } catch (const ApiError& e) {
        // Caught here because handle() would only pass the error on and leave the ticket open.
        respond(refuse(ticket, "unreadable", e.what(), true));
        return;
    }
    if (facts.rulesVersion != ticket.rulesVersion) {
        respond(refuse(ticket, "wrong_rules",
                       "the run was played by rules version " + std::to_string(facts.rulesVersion) +
                           ", the ticket's is " + std::to_string(ticket.rulesVersion),
                       true));
        return;
    }
    if (facts.seed != ticket.seed) {
        respond(refuse(ticket, "wrong_seed", "the run was not played on the ticket's seed", true));
        return;
    }
    // Tested before the bot flag, so a run with both flags is reported as a demo.
    if (facts.demo) {
        respond(refuse(ticket, "demo", "the run is a demo: the bot played all of it", true));
        return;
    }
    if (facts.bot) {
        respond(refuse(ticket, "bot_run", "the bot played part of the run", true));
        return;
    }
    Millis now = nowMillis();
    // At least 1 ms, so the ratio never divides by zero or turns negative. For example, 3600
    // frames are 60 s of game; sent 65 s after the ticket was issued, they give a ratio of about
    // 0.92.
    double wall = std::max<Millis>(1, now - ticket.issuedAt) / 1000.0;
    double game = facts.frames / 60.0;
    double ratio = game / wall;
    if (ratio < settings_.minTimeRatio || ratio > settings_.maxTimeRatio) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "the run lasted %.1f s of game time in %.1f s between its ticket and now (a ratio of %.2f)", game,
                      wall, ratio);
        respond(refuse(ticket, "time_mismatch", message, true));
        return;
    }
    Store& store = store_;
    Metrics& metrics = metrics_;
    Api* self = this;
    // The callback may run after the request is gone, so ticket, responder and body are captured
    // as copies.
    bool queued = verifier_.submit(request.body, [self, &store, &metrics, ticket, respond,
                                                  file = request.body](const Replay& replay) {
        metrics.verification(outcomeName(replay.outcome), replay.cpuSeconds, replay.wallSeconds);
        // The callback needs handlers of its own, since those in handle() do not surround it when
        // a worker runs it.
        try {
            switch (replay.outcome) {
                case Replay::Outcome::Holds:
                    break;
                case Replay::Outcome::Differs:
                    respond(self->refuse(ticket, "differs", "the replay differs: " + replay.reason, true));
                    return;
                case Replay::Outcome::Unreadable:
                    respond(self->refuse(ticket, "unreadable", replay.reason, true));
                    return;
                case Replay::Outcome::OverCpu:
                    respond(self->refuse(ticket, "over_cpu", replay.reason, true));
                    return;
                case Replay::Outcome::Crashed:
                    respond(self->refuse(ticket, "replay_crashed", replay.reason, true));
                    return;
            }
            // Committed before the answer: a run answered "ranked" survives the server.
            Millis at = nowMillis();
            // Distance and frames come from the replay, not from the numbers the file claims.
            auto runId = store.rankRun(ticket, RankedRun{replay.distance, replay.frames, file}, at);
            if (!runId) {
                // Another submission has used the ticket in the meantime, so there is nothing left
                // to spend.
                respond(self->refuse(ticket, "reused_ticket", "this ticket has been used", false));
                return;
            }
            metrics.ranked();
            json out = {
                {"status", "ranked"}, {"run", *runId}, {"distance", replay.distance}, {"frames", replay.frames}};
            // The ranks are news for the player, not part of the answer's promise: the run is in.
            try {
                auto rankOn = [&](Board b, std::int64_t day) {
                    auto s = store.standing(BoardKey{b, Period::All, 0}, ticket.playerId);
                    auto d = store.standing(BoardKey{b, Period::Day, day}, ticket.playerId);
                    return json{{"all", s ? json(s->rank) : json(nullptr)}, {"day", d ? json(d->rank) : json(nullptr)}};
                };
                // Every ranked run is looked up on the distance board, under the day it was
                // ranked. A daily run is also looked up under its ticket's day, so one begun
                // before midnight and sent after it shows a different day on each board.
                out["ranks"] = {{"distance", rankOn(Board::Distance, dayOf(at))}};
                if (ticket.board == Board::Daily) out["ranks"]["daily"] = rankOn(Board::Daily, ticket.day);
            } catch (const SqlError&) {
            }
            respond(jsonResponse(200, out.dump()));
        } catch (const SqlError& e) {
            std::fprintf(stderr, "kavaroo-server: database: %s\n", e.what());
            respond(
                errorResponse(ApiError(503, "database_unavailable", "the run could not be stored; send it again", 2)));
        } catch (const std::exception& e) {
            respond(errorResponse(ApiError(500, "internal", e.what())));
        }
    });
    // Nothing was queued, so the callback will not answer and throwing is right. The ticket stays
    // open for another try.
    if (!queued) {
        metrics_.refusal("busy");
        throw ApiError(503, "busy", "every replay worker is busy; send the run again later", settings_.retryAfterBusy);
    }
}

}  // namespace server
