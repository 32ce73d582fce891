// Feeds arbitrary bytes to the picture decoder. Whatever decodes must keep to the size
// limits, and its pixels must be exactly width x height.
#include <cstddef>
#include <cstdint>

#include "engine/assets.h"
#include "engine/decode.h"
#include "engine/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        engine::Image image = engine::Image::decode(std::vector<unsigned char>(data, data + size), "fuzz.png");
        if (image.width <= 0 || image.height <= 0 || image.width > engine::decode::kMaxPictureSide ||
            image.height > engine::decode::kMaxPictureSide ||
            int64_t{image.width} * image.height > engine::decode::kMaxPicturePixels ||
            image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
            __builtin_trap();
    } catch (const engine::AssetError&) {
    }
    return 0;
}
