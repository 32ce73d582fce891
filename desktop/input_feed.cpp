/*
 * Wires the two event sources into the frame loop and, once recordTo is called, writes a line for
 * each event the loop hands to its recorder.
 */
#include "input_feed.h"

#include <stdexcept>

namespace desktop {

InputFeed::InputFeed(std::vector<engine::ScriptedInput> script) : script_(std::move(script)) {
    loop_.addSource(live_);
    loop_.addSource(script_);
}

InputFeed::~InputFeed() {
    if (record_) record_->flush();
}

void InputFeed::recordTo(const std::string& file) {
    auto out = std::make_unique<std::ofstream>(file, std::ios::trunc);
    if (!*out) throw std::runtime_error("cannot write the recording '" + file + "'");
    *out << "# kavaroo input, recorded live: frame, event, touch id or key code, position in design units\n";
    // Replaced only after the new file has opened, so a failed call leaves an earlier recording
    // running.
    record_ = std::move(out);
    recordFile_ = file;
    loop_.setRecorder([this](const engine::ScriptedInput& line) {
        *record_ << engine::formatInputLine(line) << '\n';
        if (!*record_) throw std::runtime_error("cannot write the recording '" + recordFile_ + "'");
    });
}

}  // namespace desktop
