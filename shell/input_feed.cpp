#include "input_feed.h"

#include <algorithm>
#include <stdexcept>

#include "services/overlays.h"

namespace shell {

InputFeed::InputFeed(std::vector<engine::ScriptedInput> script) : script_(std::move(script)) {
    // Sources are asked in the order they were added: the bot first, so that in the frame of a
    // hand-over its releases come before the player's touch.
    loop_.addSource(botSlot_);
    loop_.addSource(live_);
    loop_.addSource(script_);
    loop_.setRecorder([this](const engine::ScriptedInput& line) {
        for (const Watcher& w : watchers_)
            if (w.onEvent) w.onEvent(line);
        if (!record_) return;
        *record_ << engine::formatInputLine(line) << '\n';
        if (!*record_) throw std::runtime_error("cannot write the recording '" + recordFile_ + "'");
    });
}

int InputFeed::watch(std::function<void(const engine::ScriptedInput&)> onEvent, std::function<void()> afterFrame) {
    watchers_.push_back({nextWatcher_, std::move(onEvent), std::move(afterFrame)});
    return nextWatcher_++;
}

void InputFeed::unwatch(int id) {
    std::erase_if(watchers_, [id](const Watcher& w) { return w.id == id; });
}

void InputFeed::afterFrameWatchers() {
    // A watcher may unwatch itself or another (a run's recorder that ends, destroyed by the
    // online runs' watcher) from its call: each is looked up again before it is called, and
    // called from a copy, since its own call may erase it.
    std::vector<int> ids;
    for (const Watcher& w : watchers_) ids.push_back(w.id);
    for (int id : ids) {
        auto it = std::find_if(watchers_.begin(), watchers_.end(), [id](const Watcher& w) { return w.id == id; });
        if (it == watchers_.end() || !it->afterFrame) continue;
        const std::function<void()> afterFrame = it->afterFrame;
        afterFrame();
    }
}

void InputFeed::autoplay(bot::BotOptions options) {
    bot_ = std::make_unique<bot::PlayerBot>(options);
    Gameplay::demo = true;
    services::showNotice(Gameplay::kDemoNotice);
}

void InputFeed::BotSlot::take(uint64_t frame, std::vector<engine::InputEvent>& out) {
    if (feed.bot_) feed.bot_->take(frame, out);
}

InputFeed::~InputFeed() {
    if (record_) record_->flush();
}

void InputFeed::finishRecording() {
    if (!record_) return;
    record_->close();  // writes out the buffer
    const bool failed = !*record_;
    record_.reset();
    if (failed) throw std::runtime_error("cannot write the recording '" + recordFile_ + "'");
}

void InputFeed::recordTo(const std::string& file) {
    auto out = std::make_unique<std::ofstream>(file, std::ios::trunc);
    if (!*out) throw std::runtime_error("cannot write the recording '" + file + "'");
    *out << "# kavaroo input, recorded live: frame, event, touch id or key code, position in design units\n";
    record_ = std::move(out);
    recordFile_ = file;
}

}  // namespace shell
