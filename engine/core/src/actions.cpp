/*
 * Steps actions over time and reports the time they did not use. step() returns a negative number
 * while an action still runs, and otherwise the seconds left over, which Sequence and
 * RepeatForever hand to the next part or round so that no time is lost between them. Interval
 * actions turn elapsed time into a progress from 0 to 1 and leave the effect to update().
 * startWithTarget() resets that progress, so the same object can run again, and it must come
 * before the first step.
 */
#include "engine/actions.h"

#include <algorithm>
#include <cmath>

#include "engine/assert.h"
#include "engine/node.h"

namespace engine {

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

double ActionInterval::step(double dt) {
    elapsed_ += dt;
    // The tolerance lets rounding in the summed frame times still count as finished. A duration of
    // 0 is done at the first step, which also keeps the division below from running with 0.
    bool done = elapsed_ >= duration_ - kTolerance;
    update(done ? 1.0 : std::clamp(elapsed_ / duration_, 0.0, 1.0));
    if (!done) return -1;
    // With a duration of 0.5 and 0.6 elapsed, 0.1 is left over. Finishing within the tolerance can
    // make the difference slightly negative, which would read as still running, hence the floor of
    // 0.
    return std::max(0.0, elapsed_ - duration_);
}

std::unique_ptr<MoveBy> MoveBy::create(double duration, Vec2 delta) {
    return std::make_unique<MoveBy>(duration, delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    applied_ = {};
}

void MoveBy::update(double t) {
    Vec2 now{static_cast<float>(delta_.x * t), static_cast<float>(delta_.y * t)};
    // Only the change since the last update is added, so other moves of the node during the action
    // are kept. For a delta of 100, going from t = 0.25 to t = 0.5 adds 50 - 25 = 25.
    target_->setPosition(target_->getPosition() + (now - applied_));
    applied_ = now;
}

std::unique_ptr<MoveTo> MoveTo::create(double duration, Vec2 destination) {
    return std::make_unique<MoveTo>(duration, destination);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start is read when the action begins, not when it is created, so inside a sequence it is
    // wherever the earlier parts left the node.
    start_ = target->getPosition();
}

void MoveTo::update(double t) {
    // Sets an absolute position, so a move made by something else during the action is overwritten
    // at the next step.
    target_->setPosition(static_cast<float>(start_.x + (end_.x - start_.x) * t),
                         static_cast<float>(start_.y + (end_.y - start_.y) * t));
}

std::unique_ptr<JumpBy> JumpBy::create(double duration, Vec2 delta, float height, int jumps) {
    return std::make_unique<JumpBy>(duration, delta, height, jumps);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    applied_ = {};
}

void JumpBy::update(double t) {
    double frac = std::fmod(t * jumps_, 1.0);
    if (t >= 1.0) frac = 0;  // every hop ends on the ground line
    // A parabola that is 0 at both ends of a hop and peaks at height_ in the middle. With 2 jumps
    // and t = 0.25, frac is 0.5 and the arc gives height_ * 4 * 0.25 = height_, plus a quarter of
    // delta_.y.
    double y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    Vec2 now{static_cast<float>(delta_.x * t), static_cast<float>(y)};
    target_->setPosition(target_->getPosition() + (now - applied_));
    applied_ = now;
}

std::unique_ptr<RotateBy> RotateBy::create(double duration, float degrees) {
    return std::make_unique<RotateBy>(duration, degrees);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    applied_ = 0;
}

void RotateBy::update(double t) {
    float now = static_cast<float>(degrees_ * t);
    target_->setRotation(target_->getRotation() + (now - applied_));
    applied_ = now;
}

std::unique_ptr<ScaleTo> ScaleTo::create(double duration, float scale) {
    return std::make_unique<ScaleTo>(duration, scale, scale);
}
std::unique_ptr<ScaleTo> ScaleTo::create(double duration, float scaleX, float scaleY) {
    return std::make_unique<ScaleTo>(duration, scaleX, scaleY);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(double t) {
    target_->setScaleX(static_cast<float>(startX_ + (endX_ - startX_) * t));
    target_->setScaleY(static_cast<float>(startY_ + (endY_ - startY_) * t));
}

std::unique_ptr<DelayTime> DelayTime::create(double duration) {
    return std::make_unique<DelayTime>(duration);
}

std::unique_ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return std::make_unique<CallFunc>(std::move(fn));
}
void CallFunc::execute() {
    if (fn_) fn_();
}

std::unique_ptr<RemoveSelf> RemoveSelf::create() {
    return std::make_unique<RemoveSelf>();
}
void RemoveSelf::execute() {
    target_->removeFromParentAndCleanup(true);
}

std::unique_ptr<Sequence> Sequence::create(std::vector<ActionPtr> actions) {
    return std::make_unique<Sequence>(std::move(actions));
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

double Sequence::step(double dt) {
    // With parts of 0.2 and 1.0 seconds, a step of 0.3 finishes the first with 0.1 left and gives
    // that 0.1 to the second in the same frame. An empty sequence returns the whole dt.
    while (current_ < actions_.size()) {
        Action* a = actions_[current_].get();
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        double left = a->step(dt);
        // A part may stop this sequence (a closure stopping the node's actions).
        if (stopped_) return -1;
        if (left < 0) return -1;
        dt = left;
        ++current_;
        currentStarted_ = false;
    }
    return dt;
}

double Sequence::duration() const {
    double total = 0;
    for (const auto& a : actions_) {
        // One part with a negative duration makes the whole sequence report -1 instead of a wrong
        // sum.
        if (a->duration() < 0) return -1;
        total += a->duration();
    }
    return total;
}

void Sequence::stop() {
    Action::stop();
    // Only a part that has been started is stopped; later parts have no target yet in this run.
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
}

std::unique_ptr<RepeatForever> RepeatForever::create(ActionPtr action) {
    return std::make_unique<RepeatForever>(std::move(action));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

double RepeatForever::step(double dt) {
    // An inner action that takes no time would repeat without end within one step; it runs
    // once a frame instead.
    const bool instant = inner_->duration() <= 0;
    // With an inner action of 0.25 seconds, a step of 0.6 runs two full rounds and leaves the
    // third 0.1 in. After 1000 rounds the remaining time is dropped, which bounds the work one
    // frame can do for a very short inner action.
    for (int rounds = 0; rounds < 1000; ++rounds) {
        double left = inner_->step(dt);
        if (stopped_ || left < 0) return -1;
        inner_->startWithTarget(target_);
        if (instant) return -1;
        // The new round is stepped now even with no time left over, like the next action of
        // a sequence: its instant actions and first picture belong to this frame.
        dt = left;
    }
    return -1;
}

void RepeatForever::stop() {
    Action::stop();
    inner_->stop();
}

}  // namespace engine
