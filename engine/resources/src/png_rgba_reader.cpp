#include "png_rgba_reader.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <string_view>

#include "engine/decode.h"
#include "png_unfilter.h"

namespace engine {

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Chunks that say nothing about the pixels' colours.
bool harmlessChunk(std::string_view type) {
    return type == "bKGD" || type == "pHYs" || type == "tIME" || type == "tEXt" || type == "zTXt" || type == "iTXt";
}

struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(d); }
};

// The zlib stream's header: deflate, no preset dictionary, and a window that no distance of
// the data can exceed (the general decoder refuses one that goes further back; we would not).
bool plainZlibHeader(const uint8_t* p, size_t size, size_t decompressedSize) {
    if (size < 2 || (p[0] & 0x0f) != 8 || (p[1] & 0x20) != 0 || (p[0] * 256 + p[1]) % 31 != 0) return false;
    const int windowBits = (p[0] >> 4) + 8;
    return windowBits == 15 || (windowBits < 15 && decompressedSize <= (size_t{1} << windowBits));
}

}  // namespace

std::optional<Image> readPlainRgbaPng(const std::vector<uint8_t>& bytes, const std::string& nameForErrors) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const size_t size = bytes.size();
    const uint8_t* b = bytes.data();
    if (size < 8 + 25 || std::memcmp(b, kSignature, 8) != 0) return std::nullopt;
    if (bigEndian32(b + 8) != 13 || std::memcmp(b + 12, "IHDR", 4) != 0) return std::nullopt;
    const uint32_t width = bigEndian32(b + 16), height = bigEndian32(b + 20);
    const uint8_t depth = b[24], colourType = b[25], compression = b[26], filterMethod = b[27], interlace = b[28];
    if (depth != 8 || (colourType != 2 && colourType != 6) || compression || filterMethod || interlace)
        return std::nullopt;
    if (width > 0x7fffffffu || height > 0x7fffffffu) return std::nullopt;
    decode::checkPictureSize(width, height, nameForErrors);

    // The chunks, every checksum checked; the picture data in one run of chunks.
    std::vector<std::pair<const uint8_t*, size_t>> data;
    bool dataEnded = false, ended = false;
    for (size_t at = 8; !ended;) {
        if (size - at < 12) return std::nullopt;
        const size_t length = bigEndian32(b + at);
        if (length > 0x7fffffffu || length > size - at - 12) return std::nullopt;
        const std::string_view type(reinterpret_cast<const char*>(b + at + 4), 4);
        if (libdeflate_crc32(0, b + at + 4, length + 4) != bigEndian32(b + at + 8 + length)) return std::nullopt;
        if (type == "IDAT") {
            if (dataEnded) return std::nullopt;
            data.emplace_back(b + at + 8, length);
        } else {
            dataEnded = !data.empty();
            if (type == "IEND") {
                ended = true;
            } else if (at != 8 && !harmlessChunk(type)) {
                return std::nullopt;
            }
        }
        at += 12 + length;
    }
    if (data.empty()) return std::nullopt;

    std::vector<uint8_t> joined;
    const uint8_t* stream = data[0].first;
    size_t streamSize = data[0].second;
    if (data.size() > 1) {
        for (const auto& [p, n] : data) joined.insert(joined.end(), p, p + n);
        stream = joined.data();
        streamSize = joined.size();
    }
    const int pixelBytes = colourType == 6 ? 4 : 3;
    const size_t rowBytes = size_t{width} * pixelBytes;
    const size_t filteredSize = (rowBytes + 1) * height;
    if (!plainZlibHeader(stream, streamSize, filteredSize)) return std::nullopt;
    // Kept from picture to picture by each decoding thread: fresh memory for every picture
    // costs more in page faults than inflating into it. Not zero-filled: every byte is
    // written before it is read.
    thread_local std::unique_ptr<uint8_t[]> scratch;
    thread_local size_t scratchSize = 0;
    if (scratchSize < filteredSize) {
        scratch.reset(new uint8_t[filteredSize]);
        scratchSize = filteredSize;
    }
    uint8_t* const filtered = scratch.get();
    thread_local Decompressor inflater;
    if (!inflater.d) return std::nullopt;
    size_t used = 0, produced = 0;
    if (libdeflate_zlib_decompress_ex(inflater.d, stream, streamSize, filtered, filteredSize, &used, &produced) !=
            LIBDEFLATE_SUCCESS ||
        used != streamSize || produced != filteredSize)
        return std::nullopt;

    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgba.resize(size_t{width} * height * 4);
    const size_t outBytes = size_t{width} * 4;
    const std::vector<uint8_t> zeros(outBytes, 0);
    auto filterOf = [&](size_t y) { return filtered[y * (rowBytes + 1)]; };
    // Where row y's filtered pixels are read from: the decompressed data, or for RGB the row
    // itself, its pixels first spread to four bytes (alpha 0 throughout, which every filter
    // leaves 0; set opaque once the row is rebuilt).
    auto filteredRow = [&](size_t y) -> const uint8_t* {
        const uint8_t* in = filtered + y * (rowBytes + 1) + 1;
        if (pixelBytes == 4) return in;
        uint8_t* out = image.rgba.data() + y * outBytes;
        for (size_t x = 0; x < width; ++x) {
            out[4 * x] = in[3 * x];
            out[4 * x + 1] = in[3 * x + 1];
            out[4 * x + 2] = in[3 * x + 2];
        }
        return out;
    };
    auto finishRow = [&](size_t y) {
        if (pixelBytes == 4) return;
        uint8_t* out = image.rgba.data() + y * outBytes;
        for (size_t x = 0; x < width; ++x) out[4 * x + 3] = 255;
    };
    for (size_t y = 0; y < height;) {
        const uint8_t* above = y ? image.rgba.data() + (y - 1) * outBytes : zeros.data();
        uint8_t* out = image.rgba.data() + y * outBytes;
        if (filterOf(y) == 4 && y + 1 < height && filterOf(y + 1) == 4) {
            const uint8_t* in0 = filteredRow(y);
            const uint8_t* in1 = filteredRow(y + 1);
            png::unfilterPaethPair(in0, in1, above, out, out + outBytes, outBytes);
            finishRow(y);
            finishRow(y + 1);
            y += 2;
        } else {
            if (!png::unfilterRow(filterOf(y), filteredRow(y), above, out, outBytes)) return std::nullopt;
            finishRow(y);
            y += 1;
        }
    }
    return image;
}

}  // namespace engine
