/*
 * Runs one frame at a time: input is collected from the sources in their order, touch positions
 * are rounded, and each event is recorded and queued before the director's main loop runs.
 */
#include "engine/frame_loop.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"

namespace engine {

namespace {
bool earlierFrame(const ScriptedInput& a, const ScriptedInput& b) {
    return a.frame < b.frame;
}
}  // namespace

ScriptedSource::ScriptedSource(std::vector<ScriptedInput> script) : pending_(std::move(script)) {
    std::stable_sort(pending_.begin(), pending_.end(), earlierFrame);
}

void ScriptedSource::schedule(const ScriptedInput& input) {
    // Entries before next_ are already delivered, so the search covers the unread part only. With
    // unread frames 3, 5, 5, 8, a new 5 lands after both others.
    const auto unread = pending_.begin() + static_cast<std::ptrdiff_t>(next_);
    pending_.insert(std::upper_bound(unread, pending_.end(), input, earlierFrame), input);
}

void ScriptedSource::take(uint64_t frame, std::vector<InputEvent>& out) {
    while (next_ < pending_.size() && pending_[next_].frame <= frame) out.push_back(pending_[next_++].event);
    // Once everything is read the list is emptied, so it does not grow with each scheduled event.
    if (next_ == pending_.size()) {
        pending_.clear();
        next_ = 0;
    }
}

void LiveSource::take(uint64_t, std::vector<InputEvent>& out) {
    out.insert(out.end(), events_.begin(), events_.end());
    events_.clear();
}

Vec2 FrameLoop::roundPosition(Vec2 p) {
    // Two decimals are kept: 10.126 becomes 1012.6, then 1013, then 10.13.
    auto q = [](float v) { return static_cast<float>(std::round(static_cast<double>(v) * 100.0) / 100.0); };
    return {q(p.x), q(p.y)};
}

bool FrameLoop::runFrame() {
    Director* director = Director::getInstance();
    if (director->isEnded() || !director->isAnimating()) return false;
    // The input belongs to the frame about to run, hence one more than the frames done.
    const uint64_t frame = director->getTotalFrames() + 1;
    std::vector<InputEvent> events;
    for (InputSource* source : sources_) source->take(frame, events);
    for (InputEvent& e : events) {
        if (e.isTouch()) e.position = roundPosition(e.position);
        // Recorded after rounding, so the recorder gets the very position the director gets.
        if (recorder_) recorder_({frame, e});
        director->queueInput(e);
    }
    return director->mainLoop();
}

}  // namespace engine
