#pragma once
// Byte decoders shared by the map, sheet and particle loaders. Each throws AssetError naming
// `file` and the reason when the input is bad; none reads outside its input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::decode {

// Standard base64; white space anywhere is skipped; padding is optional at the end.
std::vector<uint8_t> base64(std::string_view text, const std::string& file);

// zlib stream (RFC 1950). expectedSize: exact output size, or 0 for "whatever it holds"
// (then at most maxSize bytes).
std::vector<uint8_t> zlib(const std::vector<uint8_t>& in, size_t expectedSize, const std::string& file,
                          size_t maxSize = 64u << 20);
// gzip member (RFC 1952).
std::vector<uint8_t> gzip(const std::vector<uint8_t>& in, size_t expectedSize, const std::string& file,
                          size_t maxSize = 64u << 20);
// One or more zstd frames.
std::vector<uint8_t> zstd(const std::vector<uint8_t>& in, size_t expectedSize, const std::string& file,
                          size_t maxSize = 64u << 20);

// Largest picture the game decodes: 16384 pixels a side and 64 M pixels in all (256 MB of
// RGBA). Far above any texture a phone can hold, far below what a small hostile file can
// make a decoder allocate.
inline constexpr int64_t kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{64} << 20;

// Throws AssetError naming `file` when a picture of width x height is empty or over the limits.
void checkPictureSize(int64_t width, int64_t height, const std::string& file);

// Reads the size that a PNG, TIFF, JPEG or BMP file declares in its header, before any
// pixels are decoded, and checks it against the limits. Returns the format ("PNG", "TIF",
// "JPG" or "BMP"), which is the only decoder the bytes may go to: a decoder that guessed
// another format from the contents would skip the limits. Throws AssetError naming `file`
// when the format is none of these, the header is damaged or the size is over the limits.
const char* checkPictureHeader(const std::vector<uint8_t>& bytes, const std::string& file);

// The same checks, also giving the size the header declares.
struct PictureHeader {
    const char* format;
    int64_t width, height;
};
PictureHeader readPictureHeader(const std::vector<uint8_t>& bytes, const std::string& file);

inline bool looksGzip(const std::vector<uint8_t>& in) {
    return in.size() >= 2 && in[0] == 0x1f && in[1] == 0x8b;
}

}  // namespace engine::decode
