#pragma once
// What the resources take from a backend, so that they link no system library for it: the
// decoder of TIFF, JPEG and BMP pictures (PNG the engine reads itself) and the font renderer
// of labels. The SDL backend (engine/resources/sdl) sets both when its program calls
// engine::installSdlResources() as it starts; a build for a target without it sets its own.
// Without them such pictures and labels are an AssetError that says so, never a crash.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/texture.h"

namespace engine {

// Decodes the bytes of a picture whose header said `format` ("TIF", "JPG" or "BMP"; the size
// it declares is already checked) into RGBA; throws AssetError naming `nameForErrors`.
using PictureDecoder = Image (*)(const std::vector<unsigned char>& bytes, const std::string& format,
                                 const std::string& nameForErrors);
// Sets the decoder and returns the one it replaces (null when none was set).
PictureDecoder setPictureDecoder(PictureDecoder decoder);
PictureDecoder pictureDecoder();

// The coverage (0 to 255) of one painted line of text, as wide as its glyphs reach: pixel
// (x, y), y down, is alpha[y * pitch + x * step], read where the backend keeps it.
struct LineCoverage {
    int width = 0, height = 0;
    const uint8_t* alpha = nullptr;
    ptrdiff_t pitch = 0;
    int step = 1;
    uint8_t at(int x, int y) const { return alpha[y * pitch + static_cast<ptrdiff_t>(x) * step]; }
};

// One TrueType font at one size. Sizes are in pixels.
class FontFace {
public:
    virtual ~FontFace() = default;
    // The width of one line of UTF-8 text (0 for an empty one).
    virtual int textWidth(const std::string& line) = 0;
    // From the top of one line to the top of the next.
    virtual int lineSkip() = 0;
    // The height of one line.
    virtual int height() = 0;
    // Paints one line and hands its coverage to `use`, valid during that call only; false
    // (and no call) when the line cannot be painted.
    virtual bool paintLine(const std::string& line, const std::function<void(const LineCoverage&)>& use) = 0;
};

class FontRenderer {
public:
    virtual ~FontRenderer() = default;
    // Opens the font file at `path` (the asset `fontFile`, named in errors) at `points`;
    // throws AssetError when it is not a usable font.
    virtual std::unique_ptr<FontFace> open(const std::string& fontFile, const std::string& path, int points) = 0;
};
// Replaces the renderer and hands back the one it replaces (null when none was set), the
// fonts that one opened closed.
std::unique_ptr<FontRenderer> setFontRenderer(std::unique_ptr<FontRenderer> renderer);
bool hasFontRenderer();

// The font `fontFile` (resolved at `path`) at `points`, opened once and kept until the
// renderer is replaced or the program ends. Throws AssetError naming `fontFile` when no
// renderer is set, the file is missing or it is not a usable font.
FontFace& openFont(const std::string& fontFile, const std::string& path, int points);

}  // namespace engine
