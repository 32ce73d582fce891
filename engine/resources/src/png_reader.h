#pragma once
// Reading PNG pictures straight into an Image's pixels: the decoder writes 8-bit RGBA rows
// where the engine keeps them, with no surface, format conversion or row copy in between.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/texture.h"

namespace engine {

// Decodes a PNG of any colour type and depth to straight RGBA; throws AssetError naming
// `nameForErrors` when the bytes are not a readable PNG or its size is over the limits. The
// game's own kind of picture takes the quick way (png_rgba_reader.h).
Image readPng(const std::vector<uint8_t>& bytes, const std::string& nameForErrors);

// The general decoder alone, for every PNG the quick way leaves (and for comparing the two).
Image readAnyPng(const std::vector<uint8_t>& bytes, const std::string& nameForErrors);

}  // namespace engine
