#pragma once
// The quick way in for the pictures the game ships: 8-bit RGB or RGBA, not interlaced, with
// nothing that changes colours (no gamma, colour profile or transparent-colour chunks). The
// whole compressed stream is inflated in one call and the rows unfiltered straight into the
// Image; every other PNG, and any file this reader finds the least thing odd about, is left
// to the general decoder, which then decides (and words the error).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/texture.h"

namespace engine {

// The picture, or nothing when the bytes are not a PNG of that kind or not flawless. Throws
// AssetError naming `nameForErrors` only for a size over the limits of engine/decode.h.
std::optional<Image> readPlainRgbaPng(const std::vector<uint8_t>& bytes, const std::string& nameForErrors);

}  // namespace engine
