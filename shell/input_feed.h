#pragma once
// What reaches the game each frame: the live events of the window (mouse, fingers, keys,
// gamepad, already turned into touches and keys) and then the scripted events of --input (by
// frame), through the engine's one frame loop. Every event delivered is also written to the
// --record file with the frame that gets it, so replaying that file with --input plays the
// same run.

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Gameplay.h"
#include "bot/player_bot.h"
#include "engine/director.h"
#include "engine/frame_loop.h"
#include "engine/input_script.h"

namespace shell {

class InputFeed {
public:
    explicit InputFeed(std::vector<engine::ScriptedInput> script = {});
    ~InputFeed();
    InputFeed(const InputFeed&) = delete;
    InputFeed& operator=(const InputFeed&) = delete;

    // Writes every delivered event as an input-script line to `file`, from now on.
    // Throws std::runtime_error naming the file when it cannot be written.
    void recordTo(const std::string& file);
    // Writes out what is recorded and closes the file; throws std::runtime_error naming the
    // file when the last of it could not be written (a full disk). Call at the run's end.
    void finishRecording();

    // Called with every event delivered (the bot's too) and its frame, and after every frame
    // that ran: a run file's recorder (the session's, and a run's own beside it). Returns the
    // watcher's id for unwatch.
    int watch(std::function<void(const engine::ScriptedInput&)> onEvent, std::function<void()> afterFrame);
    void unwatch(int id);

    // The player bot plays from now on (its touches come before the live ones of a frame): a
    // demo, whose runs store nothing, until the player's first event.
    void autoplay(bot::BotOptions options = {});
    // A live event for the next frame that runs. The player's first event hands the run over:
    // the bot lets go of its touches in that same frame, before the player's event arrives.
    // From then on the runs are the player's again (no longer a demo).
    void live(const engine::InputEvent& event) {
        if (bot_) {
            if (takeoverFrame_ == 0) takeoverFrame_ = engine::Director::getInstance()->getTotalFrames() + 1;
            bot_->handOver();
            Gameplay::player_takes_over();
        }
        live_.push(event);
    }

    // Runs the next frame with this frame's events (see engine::FrameLoop::runFrame).
    bool runFrame() {
        if (!loop_.runFrame()) return false;
        afterFrameWatchers();
        return true;
    }

    const bot::PlayerBot* bot() const { return bot_.get(); }
    // The frame whose events were the player's first after the bot's demo; 0 while the bot
    // plays, or when it never did.
    uint64_t takeoverFrame() const { return takeoverFrame_; }

private:
    void afterFrameWatchers();
    struct BotSlot : engine::InputSource {
        explicit BotSlot(InputFeed& f) : feed(f) {}
        void take(uint64_t frame, std::vector<engine::InputEvent>& out) override;
        InputFeed& feed;
    };
    std::unique_ptr<bot::PlayerBot> bot_;
    BotSlot botSlot_{*this};
    engine::LiveSource live_;
    engine::ScriptedSource script_;
    engine::FrameLoop loop_;
    std::unique_ptr<std::ofstream> record_;
    std::string recordFile_;
    struct Watcher {
        int id;
        std::function<void(const engine::ScriptedInput&)> onEvent;
        std::function<void()> afterFrame;
    };
    std::vector<Watcher> watchers_;
    int nextWatcher_ = 1;
    uint64_t takeoverFrame_ = 0;
};

}  // namespace shell
