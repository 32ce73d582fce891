#pragma once
// A pilot that plays the runner through its real controls: it holds the pedal, looks at what
// lies ahead of the hero in the chunk's lists and presses jump, duck and the bridge button at
// the moments a careful player would. Scenario tests use it for long runs over the chunks,
// and the demo run was recorded from it. Told to, it makes one kind of mistake, so that a
// run ends the way a test wants it to.

#include "runner_session.h"

namespace scenarios {

class RunnerPilot {
public:
    enum class Mistake {
        None,
        FireNotJumped,
        BirdNotDodged,  // neither ducked nor jumped
        GapNotJumped,
        ShortStick,  // grown for a few frames only
        BurntStick,  // grown long enough to reach the fire stick beyond the gap
    };

    explicit RunnerPilot(RunnerSession& session, Mistake mistake = Mistake::None)
        : session_(session), mistake_(mistake) {}

    // Decides this frame's touches from what lies ahead, then runs one frame; returns
    // whether a frame ran.
    bool frame();

    // What it did so far.
    int jumps() const { return jumps_; }
    int ducks() const { return ducks_; }
    int bridges() const { return bridges_; }

private:
    void decide();
    void bridge(Gameplay* game);
    bool threatAhead(Gameplay* game, float lead) const;
    bool birdAtDuckHeight(Gameplay* game) const;
    bool lowBirdNear(Gameplay* game) const;
    bool birdFlyingIn(Gameplay* game) const;
    bool edgeAhead(Gameplay* game, float lead) const;
    int32_t stickTarget(Gameplay* game) const;

    RunnerSession& session_;
    Mistake mistake_;
    bool pedal_ = false, duck_ = false, bridge_ = false, jumpDown_ = false;
    int32_t stickTarget_ = 0;
    int waitForDrop_ = 0;
    int jumps_ = 0, ducks_ = 0, bridges_ = 0;
};

}  // namespace scenarios
