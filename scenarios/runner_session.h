#pragma once
// The runner played headless through the same input path as a player: touches on the
// game's own control positions, frames of exactly 1/60 s. Tests and benchmarks start a run
// with it, so a scenario is set up one way wherever it is played.
//
// Frames: a touch asked for now arrives at the start of the next frame run. startRun() taps
// once (frames 1 and 2) and plays the 0.7 s intro: after it the per-frame step runs from
// the next frame on.

#include <cstdint>
#include <string>
#include <vector>

#include "Gameplay.h"
#include "engine/frame_loop.h"
#include "engine/headless.h"
#include "engine/input_script.h"

namespace scenarios {

class RunnerSession {
public:
    // Touch ids of the controls; the first tap has an id of its own.
    static constexpr int kPedalTouch = 0, kJumpTouch = 1, kDuckTouch = 2, kBridgeTouch = 3, kReplayTouch = 4,
                         kFirstTapTouch = 9;
    // A point inside the pedal area, and the first tap, away from every control.
    static constexpr engine::Vec2 kPedalPoint{1100, 100};
    static constexpr engine::Vec2 kFirstTapPoint{640, 400};
    static constexpr int kIntroFrames = 43;  // the tap's frame and the 0.7 s intro

    // Points the engine at the assets folder and the data folder (stored settings), seeds the
    // random generator and starts the director afresh.
    RunnerSession(const std::string& assetsDir, const std::string& dataDir, uint64_t seed);
    // Ends every scene, so nothing of this run reaches the next one, and waits until the
    // settings the run stored are on disk.
    ~RunnerSession();
    RunnerSession(const RunnerSession&) = delete;
    RunnerSession& operator=(const RunnerSession&) = delete;

    // A new runner scene, running before its first frame.
    Gameplay* launch();
    // Launches if needed, taps and plays the intro.
    Gameplay* startRun();
    // Follows the runner that is running now (one the app's menus started); null when the
    // running scene is no runner.
    Gameplay* attach();

    void holdPedal() { send(engine::InputEvent::Kind::Down, kPedalTouch, kPedalPoint); }
    void releasePedal() { send(engine::InputEvent::Kind::Up, kPedalTouch, kPedalPoint); }
    void pressJump() { send(engine::InputEvent::Kind::Down, kJumpTouch, Gameplay::kJumpButtonPosition); }
    void releaseJump() { send(engine::InputEvent::Kind::Up, kJumpTouch, Gameplay::kJumpButtonPosition); }
    void tapJump();
    void holdDuck() { send(engine::InputEvent::Kind::Down, kDuckTouch, Gameplay::kDownButtonPosition); }
    void releaseDuck() { send(engine::InputEvent::Kind::Up, kDuckTouch, Gameplay::kDownButtonPosition); }
    void holdBridge() { send(engine::InputEvent::Kind::Down, kBridgeTouch, Gameplay::kBridgeButtonTouchPoint); }
    void releaseBridge() { send(engine::InputEvent::Kind::Up, kBridgeTouch, Gameplay::kBridgeButtonTouchPoint); }
    void tapReplay();

    // Every touch asked for through this session, by frame: an input script of the run.
    const std::vector<engine::ScriptedInput>& sent() const { return sent_; }

    // Runs n frames; returns the frames run.
    int frames(int n) { return driver_.runFrames(n); }
    // Runs one frame with the touches `player` (a bot looking at the screen) hands over for it,
    // sent and kept like every other touch of the session; returns whether a frame ran.
    bool frameWith(engine::InputSource& player);
    // The frames run so far (the first frame is 1).
    int frame() const { return static_cast<int>(driver_.frame()); }

    engine::HeadlessDriver& driver() { return driver_; }
    // The runner launched last (its scene may have been replaced since).
    Gameplay* game() const { return game_; }

private:
    // A touch for the next frame (the one after `afterFrames` more, for the second half of a tap).
    void send(engine::InputEvent::Kind kind, int id, engine::Vec2 point, int afterFrames = 0);

    engine::HeadlessDriver driver_;
    std::vector<engine::ScriptedInput> sent_;
    Gameplay* game_ = nullptr;
};

}  // namespace scenarios
