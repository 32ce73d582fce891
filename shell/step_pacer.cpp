#include "step_pacer.h"

namespace shell {

void StepPacer::clock(double now) {
    if (!started_) {
        started_ = true;
        pending_ = kStep;
    } else if (now > last_) {
        pending_ += now - last_;
    }
    last_ = now;
}

bool StepPacer::takeStep(bool capped) {
    if (pending_ < kStep || (capped && steps_ >= kMaxStepsPerDraw)) return false;
    pending_ -= kStep;
    ++steps_;
    return true;
}

void StepPacer::finishSteps(bool keepTime) {
    if (!keepTime && steps_ >= kMaxStepsPerDraw && pending_ >= kStep) pending_ = 0;
    steps_ = 0;
}

}  // namespace shell
