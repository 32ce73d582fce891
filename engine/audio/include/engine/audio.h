#pragma once
// The audio engine: sound effects and one background music track. The backend is chosen by
// the program: SDL2_mixer on the desktop, silent when headless, recording in tests.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Returns an id for stopEffect; 0 when nothing plays.
    virtual unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    // releaseData: also forget the decoded music.
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
};

// The one audio engine the game talks to.
class AudioEngine {
public:
    static AudioEngine* getInstance();
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return backend_.get(); }

    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) {
        return backend_->playEffect(file, loop, pitch, pan, gain);
    }
    void stopEffect(unsigned id) { backend_->stopEffect(id); }
    void playBackgroundMusic(const std::string& file, bool loop = false) { backend_->playBackgroundMusic(file, loop); }
    void stopBackgroundMusic(bool releaseData = false) { backend_->stopBackgroundMusic(releaseData); }
    void setBackgroundMusicVolume(float v) { backend_->setBackgroundMusicVolume(v); }
    bool isBackgroundMusicPlaying() const { return backend_->isBackgroundMusicPlaying(); }
    void pauseAll() { backend_->pauseAll(); }
    void resumeAll() { backend_->resumeAll(); }

private:
    AudioEngine();
    std::unique_ptr<AudioBackend> backend_;
};

// Plays nothing (headless runs); remembers whether music would be playing.
class SilentAudio : public AudioBackend {
public:
    unsigned playEffect(const std::string&, bool, float, float, float) override { return 0; }
    void stopEffect(unsigned) override {}
    void playBackgroundMusic(const std::string&, bool) override { music_ = true; }
    void stopBackgroundMusic(bool) override { music_ = false; }
    void setBackgroundMusicVolume(float) override {}
    bool isBackgroundMusicPlaying() const override { return music_; }
    void pauseAll() override {}
    void resumeAll() override {}

private:
    bool music_ = false;
};

// Records every call, for tests.
class RecordingAudio : public AudioBackend {
public:
    struct Call {
        std::string op;  // "playEffect", "stopEffect", "playMusic", "stopMusic", "musicVolume", "pauseAll", "resumeAll"
        std::string file;
        bool loop = false;
        float pitch = 0, pan = 0, gain = 0;  // gain doubles as the volume of "musicVolume"
        bool release = false;
    };
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void setBackgroundMusicVolume(float volume) override;
    bool isBackgroundMusicPlaying() const override { return music_; }
    void pauseAll() override;
    void resumeAll() override;
    const std::vector<Call>& calls() const { return calls_; }
    int count(const std::string& op) const;
    void clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
    bool music_ = false;
    unsigned nextId_ = 1;
};

}  // namespace engine
