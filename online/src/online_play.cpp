/*
 * Connects the session to the leaderboard server and starts play in which runs are files of their
 * own. connectOnline builds one client and shares it between the Play Games backend and, through
 * `connected`, the runs startOnlinePlay makes, so it has to run first. startOfflinePlay makes the
 * same runs without a client.
 */
#include "online/online_play.h"

#include "engine/director.h"
#include "engine/user_default.h"
#include "gpg/online_backend.h"
#include "services/overlays.h"

namespace online {

namespace {
// The session's player on the server: one a process, as the session's recording is.
std::shared_ptr<Client> connected;
}  // namespace

void connectOnline() {
    std::shared_ptr<services::HttpTransport> transport = services::httpTransport();
    // With no transport, or with the stored settings in memory, `connected` stays null and
    // startOnlinePlay returns null.
    if (!transport || engine::UserDefault::inMemory()) return;
    auto client = std::make_shared<Client>(transport, engine::UserDefault::dataDir(), [](const std::string& text) {
        // The text is copied into the task, since the reference may be gone by the time the main
        // thread runs it.
        engine::Director::getInstance()->getScheduler()->runOnMainThread([text] { services::showNotice(text); });
    });
    // Play Games on the server too, with the same player and the same queue of runs.
    gpg::OnlineBackend::Server server;
    server.signIn = [client](std::function<void(bool)> done) { client->signIn(std::move(done)); };
    server.unlock = [client](const std::string& id) { client->unlockAchievement(id); };
    server.sendRuns = [client] { client->sendOutbox(); };
    server.fetch = [client](const std::string& request, std::function<void(std::optional<std::string>)> done) {
        client->fetchBoard(request, std::move(done));
    };
    gpg::setServiceBackend(std::make_shared<gpg::OnlineBackend>(
        std::make_shared<gpg::LocalBackend>(engine::UserDefault::dataDir()), std::move(server)));
    connected = std::move(client);
}

std::unique_ptr<TicketRuns> startOnlinePlay(shell::InputFeed& feed, const shell::Options& options, engine::Size screen,
                                            runs::SessionRecording* recording) {
    if (!connected) return nullptr;
    auto runs = std::make_unique<TicketRuns>(connected, feed, options, screen);
    // The recording holds a bare pointer here, so the runs must be alive whenever it asks for the
    // latest one.
    if (recording) recording->keepBestFrom([own = runs.get()] { return own->latestRun(); });
    return runs;
}

std::unique_ptr<TicketRuns> startOfflinePlay(shell::InputFeed& feed, const shell::Options& options, engine::Size screen,
                                             runs::SessionRecording* recording) {
    auto runs = std::make_unique<TicketRuns>(nullptr, feed, options, screen);
    // Until the first daily run the session plays on its own seed and its recording gives the best
    // run; the source changes only when runs get seeds of their own.
    if (recording)
        runs->whenRunsAreOwn(
            [recording, own = runs.get()] { recording->keepBestFrom([own] { return own->latestRun(); }); });
    return runs;
}

}  // namespace online
