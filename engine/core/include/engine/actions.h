#pragma once
// The set of actions: move by, move to, jump by, rotate by, scale to, delay, call, remove
// self, sequence, repeat forever (frame animations: engine/animate.h). Durations are in seconds, distances in design
// units.

#include <functional>
#include <vector>

#include "engine/action.h"
#include "engine/types.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static std::unique_ptr<MoveBy> create(double duration, Vec2 delta);
    MoveBy(double duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
    void startWithTarget(Node* target) override;

protected:
    void update(double t) override;

private:
    Vec2 delta_;
    Vec2 applied_;
};

class MoveTo : public ActionInterval {
public:
    static std::unique_ptr<MoveTo> create(double duration, Vec2 destination);
    MoveTo(double duration, Vec2 destination) : ActionInterval(duration), end_(destination) {}
    void startWithTarget(Node* target) override;

protected:
    void update(double t) override;

private:
    Vec2 start_;
    Vec2 end_;
};

// Hops along a parabola: `jumps` arcs of `height`, ending `delta` away from the start.
class JumpBy : public ActionInterval {
public:
    static std::unique_ptr<JumpBy> create(double duration, Vec2 delta, float height, int jumps);
    JumpBy(double duration, Vec2 delta, float height, int jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps) {}
    void startWithTarget(Node* target) override;

protected:
    void update(double t) override;

private:
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 applied_;
};

// Degrees, positive clockwise.
class RotateBy : public ActionInterval {
public:
    static std::unique_ptr<RotateBy> create(double duration, float degrees);
    RotateBy(double duration, float degrees) : ActionInterval(duration), degrees_(degrees) {}
    void startWithTarget(Node* target) override;

protected:
    void update(double t) override;

private:
    float degrees_;
    float applied_ = 0;
};

class ScaleTo : public ActionInterval {
public:
    static std::unique_ptr<ScaleTo> create(double duration, float scale);
    static std::unique_ptr<ScaleTo> create(double duration, float scaleX, float scaleY);
    ScaleTo(double duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    void startWithTarget(Node* target) override;

protected:
    void update(double t) override;

private:
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

class DelayTime : public ActionInterval {
public:
    static std::unique_ptr<DelayTime> create(double duration);
    explicit DelayTime(double duration) : ActionInterval(duration) {}

protected:
    void update(double) override {}
};

class CallFunc : public ActionInstant {
public:
    static std::unique_ptr<CallFunc> create(std::function<void()> fn);
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}

protected:
    void execute() override;

private:
    std::function<void()> fn_;
};

// Removes the target from its parent with clean-up.
class RemoveSelf : public ActionInstant {
public:
    static std::unique_ptr<RemoveSelf> create();

protected:
    void execute() override;
};

// Runs its actions in order, carrying the unused part of each step into the next action.
class Sequence : public Action {
public:
    static std::unique_ptr<Sequence> create(std::vector<ActionPtr> actions);
    template <class... A>
    static std::unique_ptr<Sequence> create(A&&... actions) {
        std::vector<ActionPtr> list;
        (list.push_back(std::forward<A>(actions)), ...);
        return create(std::move(list));
    }
    explicit Sequence(std::vector<ActionPtr> actions) : actions_(std::move(actions)) {}
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    double duration() const override;
    void stop() override;

private:
    std::vector<ActionPtr> actions_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Restarts its action whenever it ends, in the same step, carrying the unused time (none
// too) into the new round: its instant actions and first picture come as soon as it starts.
class RepeatForever : public Action {
public:
    static std::unique_ptr<RepeatForever> create(ActionPtr action);
    explicit RepeatForever(ActionPtr action) : inner_(std::move(action)) {}
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    double duration() const override { return -1; }
    void stop() override;

private:
    ActionPtr inner_;
};

}  // namespace engine
