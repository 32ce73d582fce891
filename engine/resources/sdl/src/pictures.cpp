// TIFF, JPEG and BMP pictures through SDL2_image.

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "backends_sdl.h"
#include "engine/assets.h"
#include "engine/decode.h"

namespace engine::sdl {

Image decodePicture(const std::vector<unsigned char>& bytes, const std::string& format,
                    const std::string& nameForErrors) {
    // The decoder of that format only: SDL_image's own guess from the contents could pick
    // another one (a JPEG holding "<svg" goes to the SVG reader) that the limits never saw.
    SDL_Surface* (*decoder)(SDL_RWops*) = format == "PNG"   ? IMG_LoadPNG_RW
                                          : format == "TIF" ? IMG_LoadTIF_RW
                                          : format == "JPG" ? IMG_LoadJPG_RW
                                                            : IMG_LoadBMP_RW;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? decoder(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!loaded) throw AssetError(nameForErrors, std::string("not a picture: ") + IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) throw AssetError(nameForErrors, std::string("cannot convert picture: ") + SDL_GetError());
    try {
        decode::checkPictureSize(rgba->w, rgba->h, nameForErrors);
    } catch (...) {
        SDL_FreeSurface(rgba);
        throw;
    }
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(&image.rgba[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace engine::sdl
