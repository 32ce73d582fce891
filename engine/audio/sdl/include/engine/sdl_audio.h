#pragma once
// The desktop audio backend: SDL2_mixer. Effects are decoded once per file and kept;
// music streams from its file.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlMixerAudio : public AudioBackend {
public:
    // Opens the audio device. Returns null (and puts the reason into *error) when there is
    // no device or the mixer cannot start; the program then keeps the silent backend.
    static std::unique_ptr<SdlMixerAudio> open(std::string* error = nullptr);
    ~SdlMixerAudio() override;

    // file: asset name; pitch is not supported by the mixer and is ignored; pan -1 (left)
    // to 1 (right); gain 0 to 1. Returns 0 when the file cannot be played (logged once).
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void setBackgroundMusicVolume(float volume) override;  // 0 to 1
    bool isBackgroundMusicPlaying() const override;
    void pauseAll() override;
    void resumeAll() override;

private:
    SdlMixerAudio() = default;
    Mix_Chunk* chunk(const std::string& file);

    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::vector<unsigned> channelIds_;  // id of the effect each channel plays
    unsigned nextId_ = 1;
    Mix_Music* music_ = nullptr;
    std::string musicFile_;
    float musicVolume_ = 1;
};

}  // namespace engine
