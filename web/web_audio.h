#pragma once
// Sound in the page: the game's effects and music played by the page's Web Audio graph
// (web/page/js/sound.js, Module.kavarooAudio), which decodes the asset files itself. Browsers
// keep the audio context suspended until the player first touches the page; what is asked for
// before that is dropped (effects) or starts then (music).

#include <string>

#include "engine/audio.h"

namespace web {

class WebAudio : public engine::AudioBackend {
public:
    // Throws engine::AssetError for a file that is not in the assets.
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void setBackgroundMusicVolume(float volume) override;
    bool isBackgroundMusicPlaying() const override { return music_; }
    void pauseAll() override;
    void resumeAll() override;

private:
    bool music_ = false;
};

}  // namespace web
