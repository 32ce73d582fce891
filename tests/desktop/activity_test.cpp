// The desktop activity around the background: the lifecycle forwarders, the application's
// background and foreground operations (the frame loop), and the audio it pauses itself.

#include "activity.h"

#include <gtest/gtest.h>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/user_default.h"
#include "gpg/android_support.h"
#include "program_runner.h"

namespace {

using Event = gpg::AndroidSupportCall::Event;

// Hands over the events recorded since the last call and clears them, so each expectation sees
// only what its own step caused.
std::vector<Event> lifecycle() {
    std::vector<Event> events;
    for (const auto& c : gpg::AndroidSupport::recordedCalls()) events.push_back(c.event);
    gpg::AndroidSupport::clearRecordedCalls();
    return events;
}

// Takes and clears in the same way, but returns only pauseAll and resumeAll; other recorded calls
// are dropped without being compared.
std::vector<std::string> audioOps(engine::RecordingAudio* audio) {
    std::vector<std::string> ops;
    for (const auto& c : audio->calls())
        if (c.op == "pauseAll" || c.op == "resumeAll") ops.push_back(c.op);
    audio->clear();
    return ops;
}

// One test: the application is launched once for the life of the process.
TEST(DesktopActivity, BackgroundStopsTheFramesAndPausesTheAudioUntilItComesBack) {
    desktoptest::TempDir data;
    engine::Assets::setRoot(KAVAROO_ASSETS_DIR);
    engine::UserDefault::setDataDir(data.path().string());
    auto recording = std::make_unique<engine::RecordingAudio>();
    // Taken before the move below empties the unique_ptr. The engine owns the backend from then
    // on, so this pointer is good only until another backend is set.
    engine::RecordingAudio* audio = recording.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(recording));
    engine::Director* director = engine::Director::getInstance();

    shell::Options options;
    options.headless = true;
    options.start = "runner";
    shell::Activity activity(options);
    gpg::AndroidSupport::clearRecordedCalls();
    activity.launch({1280, 720});
    EXPECT_EQ(lifecycle(), (std::vector<Event>{Event::Created, Event::Started, Event::Resumed}));
    ASSERT_TRUE(director->mainLoop());
    // Drops what the launch and the first frame recorded, so the next list holds the background's
    // calls alone.
    audio->clear();

    activity.enterBackground();
    EXPECT_TRUE(activity.inBackground());
    EXPECT_FALSE(director->isAnimating());
    EXPECT_FALSE(director->mainLoop()) << "no frames in the background";
    EXPECT_EQ(lifecycle(), (std::vector<Event>{Event::Paused, Event::Stopped}));
    EXPECT_EQ(audioOps(audio), std::vector<std::string>{"pauseAll"});

    // A repeated call must add no second Paused, Stopped or pauseAll, which the empty lists check.
    activity.enterBackground();  // focus lost after minimising: already there
    EXPECT_TRUE(lifecycle().empty());
    EXPECT_TRUE(audioOps(audio).empty());

    activity.enterForeground();
    EXPECT_FALSE(activity.inBackground());
    EXPECT_TRUE(director->isAnimating());
    EXPECT_TRUE(director->mainLoop());
    EXPECT_EQ(lifecycle(), (std::vector<Event>{Event::Started, Event::Resumed}));
    EXPECT_EQ(audioOps(audio), std::vector<std::string>{"resumeAll"});

    // The same rule the other way: already in front, so Started and Resumed must not come twice.
    activity.enterForeground();
    EXPECT_TRUE(lifecycle().empty());

    // Called from the foreground, so the activity must still pass through Paused and Stopped
    // before Destroyed.
    activity.finish();
    EXPECT_EQ(lifecycle(), (std::vector<Event>{Event::Paused, Event::Stopped, Event::Destroyed}));
    director->reset();
    // Replaces the recorder; `audio` must not be used after this.
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::SilentAudio>());
}

}  // namespace
