/*
 * Forwards sound requests from C++ to the page's script through small EM_JS functions. Files are
 * first checked and resolved by assetPath, so a missing one throws before the script is called.
 * Effects are tracked by the id the script returns, music only by the music_ flag.
 */
#include "web_audio.h"

#include <emscripten.h>

#include "engine/assets.h"

// NOTE: these call into the page's script; Module.kavarooAudio is set up before the game.
// clang-format off
EM_JS(unsigned, kavaroo_js_play_effect, (const char* path, int loop, float pitch, float pan, float gain), {
    return Module.kavarooAudio.playEffect(UTF8ToString(path), loop !== 0, pitch, pan, gain);
});
EM_JS(void, kavaroo_js_stop_effect, (unsigned id), { Module.kavarooAudio.stopEffect(id); });
// Booleans cross as ints, and `!== 0` turns them back into real JavaScript booleans.
EM_JS(void, kavaroo_js_play_music, (const char* path, int loop), {
    Module.kavarooAudio.playMusic(UTF8ToString(path), loop !== 0);
});
EM_JS(void, kavaroo_js_stop_music, (int release), { Module.kavarooAudio.stopMusic(release !== 0); });
EM_JS(void, kavaroo_js_music_volume, (float volume), { Module.kavarooAudio.setMusicVolume(volume); });
EM_JS(void, kavaroo_js_pause_all, (int paused), { Module.kavarooAudio.setPaused(paused !== 0); });
// clang-format on

namespace web {

namespace {
std::string assetPath(const std::string& file) {
    if (!engine::Assets::exists(file)) throw engine::AssetError(file, "file not found");
    return engine::Assets::resolve(file);
}
}  // namespace

unsigned WebAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // The temporary path lives until the call returns; UTF8ToString has by then copied it into a
    // JavaScript string.
    return kavaroo_js_play_effect(assetPath(file).c_str(), loop, pitch, pan, gain);
}

void WebAudio::stopEffect(unsigned id) {
    kavaroo_js_stop_effect(id);
}

void WebAudio::playBackgroundMusic(const std::string& file, bool loop) {
    kavaroo_js_play_music(assetPath(file).c_str(), loop);
    // Reached only if assetPath did not throw, so a missing file leaves the flag as it was. It
    // records the request: a track that ends by itself does not clear it.
    music_ = true;
}

void WebAudio::stopBackgroundMusic(bool releaseData) {
    kavaroo_js_stop_music(releaseData);
    music_ = false;
}

void WebAudio::setBackgroundMusicVolume(float volume) {
    kavaroo_js_music_volume(volume);
}

void WebAudio::pauseAll() {
    // music_ stays untouched, so paused music still counts as playing.
    kavaroo_js_pause_all(1);
}

void WebAudio::resumeAll() {
    kavaroo_js_pause_all(0);
}

}  // namespace web
