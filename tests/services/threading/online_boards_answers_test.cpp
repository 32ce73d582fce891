// The online boards screen's answers come on the network's threads, while the main thread
// draws and takes taps: they change the screen only in a frame's main-thread step.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "gpg/online_boards.h"
#include "services/overlays.h"

namespace {

TEST(OnlineBoardsAnswersTest, AnswersFromOtherThreadsLandInTheMainThreadsStepAndOnlyTheLastCounts) {
    engine::Director::getInstance()->reset();
    std::vector<std::thread> network;
    std::atomic<int> asked{0};
    gpg::showOnlineBoards(
        [&](const std::string&, std::function<void(std::optional<std::string>)> done) {
            const int n = ++asked;
            network.emplace_back([n, done = std::move(done)] {
                done(R"({"entries": [{"rank": 1, "name": "Answer )" + std::to_string(n) + R"(", "distance": 5}]})");
            });
        },
        [](gpg::UIStatus) {});
    // The player goes through the periods while the answers are on their way.
    for (const char* tab : {"TODAY", "THIS WEEK", "ALL TIME", "TODAY"}) {
        const engine::Rect box = *gpg::onlineBoardsControl(tab);
        ASSERT_TRUE(services::handleServiceOverlayTouch({box.getMidX(), box.getMidY()}));
    }
    for (std::thread& t : network) t.join();
    EXPECT_EQ(gpg::onlineBoardsLines(), (std::vector<std::string>{"DISTANCE  TODAY", "LOADING"}));
    engine::Director::getInstance()->mainLoop();
    EXPECT_EQ(gpg::onlineBoardsLines(), (std::vector<std::string>{"DISTANCE  TODAY", "1.  ANSWER 5  5 MILES"}));
    EXPECT_TRUE(services::handleServiceOverlayKey(6));
    engine::Director::getInstance()->reset();
}

}  // namespace
