#include "input_feed.h"

#include <cmath>
#include <stdexcept>

#include "engine/director.h"
#include "engine/headless.h"

namespace desktop {

InputFeed::InputFeed(std::vector<engine::ScriptedInput> script) : script_(std::move(script)) {}

InputFeed::~InputFeed() {
    if (record_) record_->flush();
}

void InputFeed::recordTo(const std::string& file) {
    auto out = std::make_unique<std::ofstream>(file, std::ios::trunc);
    if (!*out) throw std::runtime_error("cannot write the recording '" + file + "'");
    *out << "# kavaroo input, recorded live: frame, event, touch id or key code, position in design units\n";
    record_ = std::move(out);
    recordFile_ = file;
}

engine::Vec2 InputFeed::quantize(engine::Vec2 p) {
    auto q = [](float v) { return static_cast<float>(std::round(static_cast<double>(v) * 100.0) / 100.0); };
    return {q(p.x), q(p.y)};
}

void InputFeed::live(const engine::InputEvent& event) {
    engine::InputEvent e = event;
    if (e.kind != engine::InputEvent::Kind::Key) e.position = quantize(e.position);
    live_.push_back(e);
}

void InputFeed::deliver(uint64_t frame, const engine::InputEvent& event) {
    engine::Director::getInstance()->queueInput(event);
    if (!record_) return;
    engine::ScriptedInput line;
    line.frame = frame;
    line.event = event;
    *record_ << engine::formatInputLine(line) << '\n';
    if (!*record_) throw std::runtime_error("cannot write the recording '" + recordFile_ + "'");
}

bool InputFeed::runFrame() {
    engine::Director* director = engine::Director::getInstance();
    if (director->isEnded() || !director->isAnimating()) return false;
    const uint64_t frame = director->getTotalFrames() + 1;
    for (const engine::InputEvent& e : live_) deliver(frame, e);
    live_.clear();
    for (; next_ < script_.size() && script_[next_].frame <= frame; ++next_) deliver(frame, script_[next_].event);
    return director->mainLoop(engine::HeadlessDriver::kFrameTime);
}

}  // namespace desktop
