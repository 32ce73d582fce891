#pragma once
// The resources' SDL backend: TIFF, JPEG and BMP pictures through SDL2_image and the labels'
// fonts through SDL2_ttf (engine/backends.h). A program that links it calls this once as it
// starts, before it loads a picture or makes a label; the engine without it reads PNG only and
// has no fonts, and says so in an AssetError.

namespace engine {

void installSdlResources();

}  // namespace engine
