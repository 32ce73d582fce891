// The labels' font renderer through SDL2_ttf.

#include <SDL.h>
#include <SDL_ttf.h>

#include "backends_sdl.h"
#include "engine/assets.h"

namespace engine::sdl {

namespace {

class TtfFace : public FontFace {
public:
    // Takes ownership of `font`: the destructor closes it, so a face has to be destroyed before
    // the renderer that opened it calls TTF_Quit.
    explicit TtfFace(TTF_Font* font) : font_(font) {}
    ~TtfFace() override { TTF_CloseFont(font_); }
    // A copy would hold the same handle and close it a second time.
    TtfFace(const TtfFace&) = delete;
    TtfFace& operator=(const TtfFace&) = delete;

    int textWidth(const std::string& line) override {
        int w = 0, h = 0;
        // An empty line, or one the library cannot measure, counts as 0 wide.
        if (line.empty() || TTF_SizeUTF8(font_, line.c_str(), &w, &h) != 0) return 0;
        return w;
    }
    int lineSkip() override { return TTF_FontLineSkip(font_); }
    int height() override { return TTF_FontHeight(font_); }

    bool paintLine(const std::string& line, const std::function<void(const LineCoverage&)>& use) override {
        // Drawn in white, since just the alpha goes to the caller, as coverage.
        SDL_Surface* s = TTF_RenderUTF8_Blended(font_, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return false;
        // Blended text comes as 32-bit pixels with alpha in the top byte; read it in place.
        const bool direct = s->format->format == SDL_PIXELFORMAT_ARGB8888;
        SDL_Surface* pixels = direct ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!pixels) {
            SDL_FreeSurface(s);
            return false;
        }
        SDL_LockSurface(pixels);
        LineCoverage coverage;
        coverage.width = pixels->w;
        coverage.height = pixels->h;
        // Alpha is the top byte of each 32-bit pixel: byte 3 in little-endian memory, byte 0 in
        // big-endian. Pixel (x, y) is thus at alpha[y * pitch + x * 4].
        coverage.alpha = static_cast<const uint8_t*>(pixels->pixels) + (SDL_BYTEORDER == SDL_LIL_ENDIAN ? 3 : 0);
        coverage.pitch = pixels->pitch;
        coverage.step = 4;
        // The coverage points into the surface freed below, so `use` must not keep the pointer.
        use(coverage);
        SDL_UnlockSurface(pixels);
        // When `direct`, `pixels` is `s` itself and must be freed once.
        if (!direct) SDL_FreeSurface(pixels);
        SDL_FreeSurface(s);
        return true;
    }

private:
    TTF_Font* font_;
};

class TtfRenderer : public FontRenderer {
public:
    ~TtfRenderer() override {
        if (initialised_) TTF_Quit();
    }
    std::unique_ptr<FontFace> open(const std::string& fontFile, const std::string& path, int points) override {
        // The library starts with the first font opened; a failed start leaves the flag false, so
        // the next open tries again.
        if (!initialised_) {
            if (TTF_Init() != 0)
                throw AssetError(fontFile, std::string("cannot start the font renderer: ") + TTF_GetError());
            initialised_ = true;
        }
        TTF_Font* font = TTF_OpenFont(path.c_str(), points);
        if (!font) throw AssetError(fontFile, std::string("not a usable TrueType font: ") + TTF_GetError());
        return std::make_unique<TtfFace>(font);
    }

private:
    bool initialised_ = false;
};

}  // namespace

std::unique_ptr<FontRenderer> makeFontRenderer() {
    return std::make_unique<TtfRenderer>();
}

}  // namespace engine::sdl
