#pragma once
// The game steps exactly 60 times a second of real time whatever the display's refresh rate,
// in the window as on the page: real time accumulates and is spent in steps of 1/60 s; when
// the machine falls behind, drawings are dropped, not steps, up to kMaxStepsPerDraw steps
// between two drawings, and time beyond that is let go.

#include "engine/director.h"

namespace shell {

class StepPacer {
public:
    static constexpr double kStep = engine::Director::kFrameTime;  // seconds
    static constexpr int kMaxStepsPerDraw = 5;

    // The clock reads `now` (seconds). The first reading, and the first after restart(), makes
    // a step due at once; a clock that went back adds no time.
    void clock(double now);
    // The time until the next reading is not played (a pause, a hidden tab).
    void restart() { started_ = false; }

    // Takes the time of a step when one is due, and, when `capped`, fewer than
    // kMaxStepsPerDraw were taken since the last finishSteps(). Uncapped steps are for a loop
    // that only counts them (a window in the background runs no frames).
    bool takeStep(bool capped = true);
    // The steps before a drawing are taken: when the cap stopped them with time still due, that
    // time is let go (unless `keepTime`: the loop stopped for something of its own).
    void finishSteps(bool keepTime = false);
    // Lets go of all the time due (nothing more will step).
    void letGo() { pending_ = 0; }
    // Play goes at `rate` times real time from the next reading on (a watched run played
    // faster or slower; 0 stands still), the cap of steps between drawings growing with it.
    void setRate(double rate) { rate_ = rate; }
    // One step's time more, due at once (a frame stepped while a watched run stands still).
    void addStep() { pending_ += kStep; }

    // Seconds until `steps` more steps are due (0 or less when they are).
    double secondsUntil(int steps = 1) const { return steps * kStep - pending_; }

private:
    int cap() const;
    bool started_ = false;
    double last_ = 0;
    double pending_ = 0;  // seconds not yet stepped
    int steps_ = 0;       // taken since the last finishSteps()
    double rate_ = 1;
};

}  // namespace shell
