#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "engine/director.h"
#include "engine/screenshot_writer.h"
#include "input_feed.h"
#include "online/online_play.h"
#include "picture_output.h"
#include "run.h"
#include "runs/session_recording.h"
#include "sharing.h"
#include "soak_stats.h"

namespace desktop {

engine::Size headlessScreen(const shell::Options& options) {
    const shell::ScreenSize screen = shell::screenSizeOr(options, {1280, 720});
    return {static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

namespace {
// The soak's bot leaves every 40th obstacle alone, so runs end at a hazard or a gap, and
// abandons every third run with the replay button after 1500 frames of play.
bot::BotOptions soakBot() {
    bot::BotOptions o;
    o.missEvery = 40;
    o.replayEvery = 3;
    o.replayAfter = 1500;
    return o;
}
}  // namespace

unsigned long long runHeadless(const shell::Options& options, shell::Activity&,
                               const std::vector<engine::ScriptedInput>& script) {
    engine::Director* director = engine::Director::getInstance();
    shell::InputFeed feed(script);
    runs::SessionRecording recording(feed, options, headlessScreen(options));
    if (options.autoplay) feed.autoplay(options.soak ? soakBot() : bot::BotOptions{});
    const std::unique_ptr<online::TicketRuns> online =
        online::startOnlinePlay(feed, options, headlessScreen(options), &recording);
    const std::unique_ptr<online::TicketRuns> offline =
        online ? nullptr : online::startOfflinePlay(feed, options, headlessScreen(options), &recording);
    // Online, a run lasts its game time: the server ranks no run played faster than the clock.
    const auto paceStart = std::chrono::steady_clock::now();
    std::optional<SoakStats> stats;
    if (options.soak) stats.emplace(static_cast<uint64_t>(options.frames));
    // The screen of a run without a window: drawn only for its screenshots, each compressed
    // and written while the run goes on.
    shell::PictureOutput screen;
    engine::ScreenshotWriter shots;
    auto announce = [](const std::string& file) { std::printf("screenshot: %s\n", file.c_str()); };
    unsigned long long ran = 0;
    while (!director->isEnded() && (options.frames < 0 || static_cast<long long>(ran) < options.frames)) {
        const auto start = std::chrono::steady_clock::now();
        if (online) std::this_thread::sleep_until(paceStart + std::chrono::microseconds(ran * 1000000 / 60));
        if (!feed.runFrame()) break;
        ++ran;
        if (stats) {
            const auto took = std::chrono::steady_clock::now() - start;
            stats->step(ran, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()));
        }
        for (const shell::Screenshot& s : options.screenshots)
            if (s.frame == director->getTotalFrames()) {
                screen.show(*director->getOpenGLView(), [](engine::Canvas& c) { shell::drawScreen(c, false); });
                shots.write(screen.picture(), s.file);
            }
        writeAskedSharePicture([&](const shell::ScreenOutput::DrawScreen& draw) {
            screen.show(*director->getOpenGLView(), draw);
            return screen.picture();
        });
        shots.report(announce);  // a shot that could not be written ends the run
    }
    shots.finish(announce);
    recording.finish();
    if (stats) std::printf("%s\n", stats->line(feed.bot()->runs(), feed.bot()->deathsSeen()).c_str());
    return ran;
}

}  // namespace desktop
