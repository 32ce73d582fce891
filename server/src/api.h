#pragma once
// The leaderboard's HTTP API (docs/server-api.md): players, tickets, submitted runs, boards,
// watching ranked runs, health and figures.

#include <memory>
#include <set>
#include <string>

#include "http_server.h"
#include "metrics.h"
#include "rate_limiter.h"
#include "store.h"
#include "verifier_pool.h"

namespace server {

struct ApiSettings {
    std::set<std::string> origins;  // the pages allowed to call from a browser (CORS)
    double addressPerMinute = 600;  // requests a minute from one address (0: no limit)
    double playerPerMinute = 60;    // tickets, submissions and names a minute by one player
    double minTimeRatio = 0.65;     // a run's game time over the wall time of its ticket
    double maxTimeRatio = 1.35;
    int retryAfterBusy = 5;  // seconds, with a 503 for a full verification queue
};

class Api {
public:
    Api(ApiSettings settings, Store& store, VerifierPool& verifier, Metrics& metrics);
    void handle(const HttpRequest& request, Respond respond);

private:
    void route(const HttpRequest& request, const Respond& respond, std::string& routeName);
    PlayerRecord authenticate(const HttpRequest& request);
    void limitPlayer(const std::string& playerId);
    HttpResponse board(const HttpRequest& request);
    void submit(const HttpRequest& request, const std::string& ticketId, const Respond& respond);
    HttpResponse refuse(const Ticket& ticket, const std::string& reason, const std::string& message, bool spend);

    ApiSettings settings_;
    Store& store_;
    VerifierPool& verifier_;
    Metrics& metrics_;
    RateLimiter byAddress_;
    RateLimiter byPlayer_;
};

HttpResponse jsonResponse(int status, const std::string& body);
HttpResponse errorResponse(const class ApiError& error);

}  // namespace server
