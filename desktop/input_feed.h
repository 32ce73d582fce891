#pragma once
// What reaches the game each frame: the live events of the window (mouse, fingers, keys,
// gamepad, already turned into touches and keys) and then the scripted events of --input (by
// frame), through the engine's one frame loop. Every event delivered is also written to the
// --record file with the frame that gets it, so replaying that file with --input plays the
// same run.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/input_script.h"

namespace desktop {

class InputFeed {
public:
    explicit InputFeed(std::vector<engine::ScriptedInput> script = {});
    ~InputFeed();
    InputFeed(const InputFeed&) = delete;
    InputFeed& operator=(const InputFeed&) = delete;

    // Writes every delivered event as an input-script line to `file`, from now on.
    // Throws std::runtime_error naming the file when it cannot be written.
    void recordTo(const std::string& file);

    // A live event for the next frame that runs.
    void live(const engine::InputEvent& event) { live_.push(event); }

    // Runs the next frame with this frame's events (see engine::FrameLoop::runFrame).
    bool runFrame() { return loop_.runFrame(); }

private:
    engine::LiveSource live_;
    engine::ScriptedSource script_;
    engine::FrameLoop loop_;
    std::unique_ptr<std::ofstream> record_;
    std::string recordFile_;
};

}  // namespace desktop
