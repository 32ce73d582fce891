#include "engine/frame_loop.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"

namespace engine {

ScriptedSource::ScriptedSource(std::vector<ScriptedInput> script) {
    for (const ScriptedInput& input : script) schedule(input);
}

void ScriptedSource::schedule(const ScriptedInput& input) {
    auto pos = std::upper_bound(pending_.begin(), pending_.end(), input,
                                [](const auto& a, const auto& b) { return a.frame < b.frame; });
    pending_.insert(pos, input);
}

void ScriptedSource::take(uint64_t frame, std::vector<InputEvent>& out) {
    auto due = pending_.begin();
    while (due != pending_.end() && due->frame <= frame) out.push_back((due++)->event);
    pending_.erase(pending_.begin(), due);
}

void LiveSource::take(uint64_t, std::vector<InputEvent>& out) {
    out.insert(out.end(), events_.begin(), events_.end());
    events_.clear();
}

Vec2 FrameLoop::roundPosition(Vec2 p) {
    auto q = [](float v) { return static_cast<float>(std::round(static_cast<double>(v) * 100.0) / 100.0); };
    return {q(p.x), q(p.y)};
}

bool FrameLoop::runFrame() {
    Director* director = Director::getInstance();
    if (director->isEnded() || !director->isAnimating()) return false;
    const uint64_t frame = director->getTotalFrames() + 1;
    std::vector<InputEvent> events;
    for (InputSource* source : sources_) source->take(frame, events);
    for (InputEvent& e : events) {
        if (e.isTouch()) e.position = roundPosition(e.position);
        if (recorder_) recorder_({frame, e});
        director->queueInput(e);
    }
    return director->mainLoop();
}

}  // namespace engine
