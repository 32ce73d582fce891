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

#include "Gameplay.h"
#include "engine/headless.h"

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
    // Ends every scene, so nothing of this run reaches the next one.
    ~RunnerSession();
    RunnerSession(const RunnerSession&) = delete;
    RunnerSession& operator=(const RunnerSession&) = delete;

    // A new runner scene, running before its first frame.
    Gameplay* launch();
    // Launches if needed, taps and plays the intro.
    Gameplay* startRun();

    void holdPedal() { driver_.touchDown(kPedalTouch, kPedalPoint); }
    void releasePedal() { driver_.touchUp(kPedalTouch, kPedalPoint); }
    void pressJump() { driver_.touchDown(kJumpTouch, Gameplay::kJumpButtonPosition); }
    void releaseJump() { driver_.touchUp(kJumpTouch, Gameplay::kJumpButtonPosition); }
    void tapJump() { driver_.tap(kJumpTouch, Gameplay::kJumpButtonPosition); }
    void holdDuck() { driver_.touchDown(kDuckTouch, Gameplay::kDownButtonPosition); }
    void releaseDuck() { driver_.touchUp(kDuckTouch, Gameplay::kDownButtonPosition); }
    void holdBridge() { driver_.touchDown(kBridgeTouch, Gameplay::kBridgeButtonTouchPoint); }
    void releaseBridge() { driver_.touchUp(kBridgeTouch, Gameplay::kBridgeButtonTouchPoint); }
    void tapReplay() { driver_.tap(kReplayTouch, Gameplay::kReplayButtonPosition); }

    // Runs n frames; returns the frames run.
    int frames(int n) { return driver_.runFrames(n); }
    // The frames run so far (the first frame is 1).
    int frame() const { return static_cast<int>(driver_.frame()); }

    engine::HeadlessDriver& driver() { return driver_; }
    // The runner launched last (its scene may have been replaced since).
    Gameplay* game() const { return game_; }

private:
    engine::HeadlessDriver driver_;
    Gameplay* game_ = nullptr;
};

}  // namespace scenarios
