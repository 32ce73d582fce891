/*
 * Turns clock readings into whole steps: clock() adds time, takeStep() spends it and finishSteps()
 * closes the batch before a drawing.
 */
#include "step_pacer.h"

namespace shell {

void StepPacer::clock(double now) {
    if (!started_) {
        started_ = true;
        pending_ = kStep;
    } else if (now > last_) {
        pending_ += (now - last_) * rate_;
    }
    last_ = now;
}

int StepPacer::cap() const {
    // At rate 2.5 the cap is 12 (12.5 cut down); rates of 1 or less keep 5.
    return rate_ > 1 ? static_cast<int>(kMaxStepsPerDraw * rate_) : kMaxStepsPerDraw;
}

bool StepPacer::takeStep(bool capped) {
    if (pending_ < kStep || (capped && steps_ >= cap())) return false;
    pending_ -= kStep;
    ++steps_;
    return true;
}

void StepPacer::finishSteps(bool keepTime) {
    if (!keepTime && steps_ >= cap() && pending_ >= kStep) pending_ = 0;
    steps_ = 0;
}

}  // namespace shell
