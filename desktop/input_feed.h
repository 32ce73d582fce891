#pragma once
// What reaches the game each frame: the scripted events of --input (by frame) and the live
// events of the window (mouse, fingers, keys, gamepad, already turned into touches and keys).
// Every event delivered is also written to the --record file with the frame that gets it, so
// replaying that file with --input plays the same run.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/input_script.h"

namespace desktop {

class InputFeed {
public:
    explicit InputFeed(std::vector<engine::ScriptedInput> script = {});
    ~InputFeed();

    // Writes every delivered event as an input-script line to `file`, from now on.
    // Throws std::runtime_error naming the file when it cannot be written.
    void recordTo(const std::string& file);

    // A live event for the next frame that runs.
    void live(const engine::InputEvent& event);

    // Runs the next frame of exactly 1/60 s with this frame's events (the live ones first, in
    // the order they came, then the scripted ones). Returns false, and keeps the events for
    // later, when the frame loop is stopped (the app in the background) or has ended.
    bool runFrame();

    // Positions as the game gets them and the script writes them: rounded to 1/100 unit.
    static engine::Vec2 quantize(engine::Vec2 designPoint);

private:
    void deliver(uint64_t frame, const engine::InputEvent& event);

    std::vector<engine::ScriptedInput> script_;  // sorted by frame
    size_t next_ = 0;
    std::vector<engine::InputEvent> live_;
    std::unique_ptr<std::ofstream> record_;
    std::string recordFile_;
};

}  // namespace desktop
