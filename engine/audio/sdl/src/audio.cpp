/*
 * Plays effects and music through SDL2_mixer, which stays open from a successful open() until the
 * destructor. An effect goes from its asset name through the chunk cache to a free mixer channel,
 * and channelIds_ ties that channel to the id handed out, so stopEffect can find it. Music
 * bypasses both: one track stays loaded until another file is asked for or it is released.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/sdl_audio.h"

namespace engine {

namespace {

constexpr int kChannels = 32;

// Effects and music share the set, so a name that failed as one is not logged again as the other.
void reportOnce(const std::string& file, const std::string& why) {
    static std::set<std::string> reported;
    if (reported.insert(file).second) log("audio: %s: %s", file.c_str(), why.c_str());
}

}  // namespace

std::unique_ptr<SdlMixerAudio> SdlMixerAudio::open(std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<SdlMixerAudio> {
        if (error) *error = why;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("no audio: ") + SDL_GetError());
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // The text is copied first because the shutdown calls may overwrite the last error. No
        // object exists yet, so no destructor would undo the start-up.
        std::string why = std::string("no audio device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    Mix_AllocateChannels(kChannels);
    std::unique_ptr<SdlMixerAudio> audio(new SdlMixerAudio());
    audio->channelIds_.assign(kChannels, 0);
    return audio;
}

SdlMixerAudio::~SdlMixerAudio() {
    // Playback stops before the buffers it reads are freed, and those go before the device closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [file, c] : chunks_) {
        if (c) Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerAudio::chunk(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    try {
        if (!Assets::exists(file)) throw AssetError(file, "file not found");
        c = Mix_LoadWAV(Assets::resolve(file).c_str());
        if (!c) reportOnce(file, std::string("cannot be played: ") + Mix_GetError());
    } catch (const AssetError& e) {
        reportOnce(file, e.reason());
    }
    chunks_[file] = c;  // a failed file is not retried every time it is asked for
    return c;
}

unsigned SdlMixerAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // NOTE: SDL2_mixer cannot change the pitch of a chunk; pitch is ignored.
    (void)pitch;
    Mix_Chunk* c = chunk(file);
    if (!c) return 0;
    // The last argument counts extra repeats: 0 plays once, -1 loops for good. With all 32
    // channels busy the result is -1 and the effect is dropped.
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(channelIds_.size())) return 0;
    // A channel keeps the volume of its previous effect, so every play sets it; gain 0.5 gives 64
    // of 128.
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    float p = std::clamp(pan, -1.0f, 1.0f);
    // Centre plays both sides at full level; a pan lowers the far side only.
    auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - p)));
    // Pan 0.5 gives left 128 and right 255; pan -1 gives 255 and 0.
    auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
    unsigned id = nextId_++;
    // After wrapping, 0 is skipped because it means nothing was played.
    if (nextId_ == 0) nextId_ = 1;
    channelIds_[static_cast<size_t>(channel)] = id;
    return id;
}

void SdlMixerAudio::stopEffect(unsigned id) {
    if (id == 0) return;
    for (size_t ch = 0; ch < channelIds_.size(); ++ch) {
        // Only if the channel still plays that effect (it may have moved on to another one).
        if (channelIds_[ch] == id) {
            Mix_HaltChannel(static_cast<int>(ch));
            channelIds_[ch] = 0;
        }
    }
}

void SdlMixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    // A track already loaded starts over without being read again. A failed load leaves music_
    // null, so the next request retries the file, unlike a failed effect.
    if (!music_ || file != musicFile_) {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        musicFile_.clear();
        try {
            if (!Assets::exists(file)) throw AssetError(file, "file not found");
            music_ = Mix_LoadMUS(Assets::resolve(file).c_str());
            if (!music_) reportOnce(file, std::string("cannot be played: ") + Mix_GetError());
        } catch (const AssetError& e) {
            reportOnce(file, e.reason());
        }
        if (!music_) return;
        musicFile_ = file;
    }
    Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
    // Unlike the count for Mix_PlayChannel, this one is the number of plays, so 1 means once.
    Mix_PlayMusic(music_, loop ? -1 : 1);
}

void SdlMixerAudio::stopBackgroundMusic(bool releaseData) {
    Mix_HaltMusic();
    if (releaseData && music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
        musicFile_.clear();
    }
}

void SdlMixerAudio::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

bool SdlMixerAudio::isBackgroundMusicPlaying() const {
    // Paused music still counts as playing.
    return Mix_PlayingMusic() != 0;
}

void SdlMixerAudio::pauseAll() {
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void SdlMixerAudio::resumeAll() {
    Mix_Resume(-1);
    Mix_ResumeMusic();
}

}  // namespace engine
