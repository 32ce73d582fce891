/*
 * Decodes PNG bytes to RGBA, trying the quick reader first and libpng's simplified API when that
 * returns nothing. A size error thrown by the quick reader ends the call without a second attempt.
 */
#include "png_reader.h"

#include <png.h>

#include "engine/assets.h"
#include "engine/decode.h"
#include "png_rgba_reader.h"

namespace engine {

Image readPng(const std::vector<uint8_t>& bytes, const std::string& nameForErrors) {
    if (std::optional<Image> plain = readPlainRgbaPng(bytes, nameForErrors)) return std::move(*plain);
    return readAnyPng(bytes, nameForErrors);
}

Image readAnyPng(const std::vector<uint8_t>& bytes, const std::string& nameForErrors) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        throw AssetError(nameForErrors, std::string("not a picture: ") + png.message);
    try {
        decode::checkPictureSize(png.width, png.height, nameForErrors);
    } catch (...) {
        // The successful begin call left libpng state attached to png, which must be released
        // before the error leaves.
        png_image_free(&png);
        throw;
    }
    // Must be set before PNG_IMAGE_SIZE, which computes from it: 2 by 3 pixels give 24 bytes.
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        const std::string why = png.message;
        png_image_free(&png);
        throw AssetError(nameForErrors, "not a picture: " + why);
    }
    return image;
}

}  // namespace engine
