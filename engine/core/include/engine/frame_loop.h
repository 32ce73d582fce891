#pragma once
// The one way frames run, for tests, the headless program and the window alike. Before each
// frame the loop takes from its input sources the events due by that frame (source by source,
// in the order the sources were added), rounds touch positions to 1/100 unit (as input
// scripts write them), hands each event to the recorder, queues it for the director and runs
// the director's frame. The director then offers touches to its touch filter (what the
// services draw above the game) before any scene gets them; see Director::setTouchFilter.
//
// Sources feed the loop: a script or a recording (events by frame), or live events (the
// window's mouse, fingers and keys, due in the next frame that runs).

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/events.h"
#include "engine/input_script.h"

namespace engine {

class InputSource {
public:
    virtual ~InputSource() = default;
    // Moves the events due by `frame` (the frame about to run) to the end of `out`, in order.
    virtual void take(uint64_t frame, std::vector<InputEvent>& out) = 0;
};

// Events by frame: an input script, a recording, or the touches a test schedules.
class ScriptedSource : public InputSource {
public:
    explicit ScriptedSource(std::vector<ScriptedInput> script = {});
    // Adds an event; events of the same frame keep the order they were added in.
    void schedule(const ScriptedInput& input);
    void take(uint64_t frame, std::vector<InputEvent>& out) override;
    bool empty() const { return next_ == pending_.size(); }

private:
    // Sorted by frame; those before next_ are delivered. A frame's take only moves next_ on,
    // so a script of any length costs each frame only its own events.
    std::vector<ScriptedInput> pending_;
    size_t next_ = 0;
};

// Events as they come: every one is due in the next frame that runs.
class LiveSource : public InputSource {
public:
    void push(const InputEvent& event) { events_.push_back(event); }
    void take(uint64_t frame, std::vector<InputEvent>& out) override;

private:
    std::vector<InputEvent> events_;
};

class FrameLoop {
public:
    // The source is not owned; it must outlive the loop.
    void addSource(InputSource& source) { sources_.push_back(&source); }
    // Called with every event the loop delivers and the frame that gets it, before the
    // director's touch filter sees it, so that a replay meets what the run met.
    void setRecorder(std::function<void(const ScriptedInput&)> recorder) { recorder_ = std::move(recorder); }

    // Runs the next frame (of Director::kFrameTime) with its events. Returns false, and leaves
    // the events in their sources for later, when the director is stopped (the app in the
    // background) or has ended.
    bool runFrame();

    // A design point rounded to 1/100 unit, as the game gets it and a script writes it.
    static Vec2 roundPosition(Vec2 designPoint);

private:
    std::vector<InputSource*> sources_;
    std::function<void(const ScriptedInput&)> recorder_;
};

}  // namespace engine
