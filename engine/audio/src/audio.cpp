// The audio engine front and its two backends that need no device: silent and recording.

#include "engine/audio.h"

namespace engine {

// Starting silent lets the forwarding methods use backend_ unchecked even before setBackend is
// called.
AudioEngine::AudioEngine() : backend_(std::make_unique<SilentAudio>()) {}

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine engine;
    return &engine;
}

// Takes ownership; the backend it replaces is destroyed here, so pointers obtained from backend()
// go stale.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Never leave the engine without a backend: null means "silent".
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudio>();
}

// Arguments are kept exactly as passed, with no clamping. Ids run 1, 2, 3 and so on, and clear()
// does not restart them.
unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    Call c;
    c.op = "playEffect";
    c.file = file;
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    calls_.push_back(c);
    return nextId_++;
}

// The id is stored as text in the file field: stopEffect(3) records "3".
void RecordingAudio::stopEffect(unsigned id) {
    Call c;
    c.op = "stopEffect";
    c.file = std::to_string(id);
    calls_.push_back(c);
}

// The flag follows the calls alone: any name, even of a file that does not exist, counts as
// playing until stopBackgroundMusic.
void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    Call c;
    c.op = "playMusic";
    c.file = file;
    c.loop = loop;
    calls_.push_back(c);
    music_ = true;
}

void RecordingAudio::stopBackgroundMusic(bool releaseData) {
    Call c;
    c.op = "stopMusic";
    c.release = releaseData;
    calls_.push_back(c);
    music_ = false;
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    Call c;
    c.op = "musicVolume";
    c.gain = volume;
    calls_.push_back(c);
}

void RecordingAudio::pauseAll() {
    calls_.push_back(Call{"pauseAll", {}, false, 0, 0, 0, false});
}
void RecordingAudio::resumeAll() {
    calls_.push_back(Call{"resumeAll", {}, false, 0, 0, 0, false});
}

int RecordingAudio::count(const std::string& op) const {
    int n = 0;
    // Each comparison adds 1 or 0, so an unknown op gives 0.
    for (const Call& c : calls_) n += c.op == op;
    return n;
}

}  // namespace engine
