#pragma once
// Timed actions. An action started during frame k is stepped first in frame k+1. An interval
// action of duration d accumulates the frame time and finishes when the elapsed time reaches
// d (within 1e-4 s), so at 60 frames per second it lasts round(d * 60) frames. Relative
// actions (move by, jump by, rotate by) apply only the change of their own curve since their
// previous step, so changes other code makes to the node meanwhile are kept.
//
// Actions are owned by unique pointers: by the node's action manager once run, or by the
// sequence or repeat that holds them.

#include <memory>

namespace engine {

class Node;

class Action {
public:
    virtual ~Action() = default;
    // Called when the action starts on its target: by runAction, or when a sequence reaches it.
    virtual void startWithTarget(Node* target) {
        target_ = target;
        stopped_ = false;
    }
    // Advances by dt seconds. Returns the unused part of dt when the action finished during
    // this step (0 or more), or a negative value while it still runs.
    virtual double step(double dt) = 0;
    // Total duration in seconds; 0 for instant actions, negative for endless ones.
    virtual double duration() const = 0;
    // Ends the action early (stopAction and friends); a composite checks it after each part.
    virtual void stop() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    Node* getTarget() const { return target_; }

    static constexpr double kTolerance = 1e-4;  // seconds

protected:
    Node* target_ = nullptr;
    bool stopped_ = false;
    int tag_ = -1;
};

using ActionPtr = std::unique_ptr<Action>;

// An action that takes time; subclasses implement update(t) for t from 0 to 1.
class ActionInterval : public Action {
public:
    explicit ActionInterval(double duration) : duration_(duration) {}
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    double duration() const override { return duration_; }
    double elapsed() const { return elapsed_; }

protected:
    virtual void update(double t) = 0;

private:
    double duration_;
    double elapsed_ = 0;
};

// An action that takes no time: it runs in the step in which it is reached.
class ActionInstant : public Action {
public:
    double step(double dt) override {
        execute();
        return dt;
    }
    double duration() const override { return 0; }

protected:
    virtual void execute() = 0;
};

}  // namespace engine
