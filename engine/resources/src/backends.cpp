/*
 * Keeps one picture decoder and one font renderer for the whole program, along with the font faces
 * opened so far. A renderer has to be set before openFont() can open a face that is not yet kept.
 */
#include "engine/backends.h"

#include <atomic>
#include <unordered_map>

#include "engine/assets.h"

namespace engine {

namespace {
// Set as the program starts, read by the decoding workers: an atomic keeps that sound.
std::atomic<PictureDecoder>& decoderSlot() {
    static std::atomic<PictureDecoder> slot{nullptr};
    return slot;
}

// The renderer and the fonts it opened, closed before it goes.
struct Fonts {
    std::unique_ptr<FontRenderer> renderer;
    std::unordered_map<std::string, std::unique_ptr<FontFace>> faces;
    ~Fonts() { faces.clear(); }
};
Fonts& fonts() {
    static Fonts fonts;
    return fonts;
}
}  // namespace

PictureDecoder setPictureDecoder(PictureDecoder decoder) {
    return decoderSlot().exchange(decoder);
}

PictureDecoder pictureDecoder() {
    return decoderSlot().load();
}

std::unique_ptr<FontRenderer> setFontRenderer(std::unique_ptr<FontRenderer> renderer) {
    // Faces go before the renderer that opened them, the same order ~Fonts() keeps. After the swap
    // the caller owns the previous renderer, or gets null if there was none.
    fonts().faces.clear();
    std::swap(fonts().renderer, renderer);
    return renderer;
}

bool hasFontRenderer() {
    return fonts().renderer != nullptr;
}

FontFace& openFont(const std::string& fontFile, const std::string& path, int points) {
    Fonts& f = fonts();
    // One face per path and point size: the same file at 18 and 24 points gives two entries.
    const std::string key = path + "|" + std::to_string(points);
    auto it = f.faces.find(key);
    if (it != f.faces.end()) return *it->second;
    if (!f.renderer) throw AssetError(fontFile, "no font renderer in this build");
    if (!Assets::exists(fontFile)) throw AssetError(fontFile, "file not found");
    std::unique_ptr<FontFace> face = f.renderer->open(fontFile, path, points);
    if (!face) throw AssetError(fontFile, "not a usable TrueType font");
    return *f.faces.emplace(key, std::move(face)).first->second;
}

}  // namespace engine
