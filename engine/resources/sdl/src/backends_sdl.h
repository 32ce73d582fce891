#pragma once
// The SDL backend of the resources: pictures through SDL2_image, fonts through SDL2_ttf.

#include <memory>
#include <string>
#include <vector>

#include "engine/backends.h"

namespace engine::sdl {

Image decodePicture(const std::vector<unsigned char>& bytes, const std::string& format,
                    const std::string& nameForErrors);
std::unique_ptr<FontRenderer> makeFontRenderer();

}  // namespace engine::sdl
