/*
 * Registers the SDL picture decoder and font renderer with the engine.
 */
#include "backends_sdl.h"
#include "engine/sdl_resources.h"

namespace engine {

void installSdlResources() {
    setPictureDecoder(&sdl::decodePicture);
    setFontRenderer(sdl::makeFontRenderer());
}

}  // namespace engine
