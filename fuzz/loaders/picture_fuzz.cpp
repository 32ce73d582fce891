// Feeds arbitrary bytes to the picture decoder. Whatever decodes must keep to the size
// limits, and its pixels must be exactly width x height. A PNG the quick reader takes must
// decode to the same pixels through the general decoder.
#include <cstddef>
#include <cstdint>

#include "engine/assets.h"
#include "engine/decode.h"
#include "engine/texture.h"
#include "png_reader.h"
#include "png_rgba_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    try {
        engine::Image image = engine::Image::decode(bytes, "fuzz.png");
        if (image.width <= 0 || image.height <= 0 || image.width > engine::decode::kMaxPictureSide ||
            image.height > engine::decode::kMaxPictureSide ||
            int64_t{image.width} * image.height > engine::decode::kMaxPicturePixels ||
            image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
            __builtin_trap();
    } catch (const engine::AssetError&) {
    }
    std::optional<engine::Image> quick;
    try {
        quick = engine::readPlainRgbaPng(bytes, "fuzz.png");
    } catch (const engine::AssetError&) {  // over the size limits
    }
    if (quick) {
        engine::Image general;
        try {
            general = engine::readAnyPng(bytes, "fuzz.png");
        } catch (const engine::AssetError&) {
            __builtin_trap();  // a file the quick reader took and the general decoder refuses
        }
        if (general.width != quick->width || general.height != quick->height || general.rgba != quick->rgba)
            __builtin_trap();
    }
    return 0;
}
