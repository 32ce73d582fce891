#include "online/online_play.h"

#include "engine/director.h"
#include "engine/user_default.h"
#include "services/overlays.h"

namespace online {

std::unique_ptr<TicketRuns> startOnlinePlay(shell::InputFeed& feed, const shell::Options& options, engine::Size screen,
                                            runs::SessionRecording* recording) {
    std::shared_ptr<services::HttpTransport> transport = services::httpTransport();
    if (!transport || engine::UserDefault::inMemory()) return nullptr;
    auto client = std::make_shared<Client>(transport, engine::UserDefault::dataDir(), [](const std::string& text) {
        engine::Director::getInstance()->getScheduler()->runOnMainThread([text] { services::showNotice(text); });
    });
    auto runs = std::make_unique<TicketRuns>(client, feed, options, screen);
    if (recording) recording->keepBestFrom([own = runs.get()] { return own->latestRun(); });
    return runs;
}

}  // namespace online
