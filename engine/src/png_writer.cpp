/*
 * Writes an RGBA picture as a PNG file, built whole in memory before writeWholeFile stores it.
 * Each row passes through subFilter into a single zlib stream, whose output becomes the one IDAT
 * chunk between IHDR and IEND. Failures detected here are thrown as AssetError with the path.
 */
#include "png_writer.h"

#include <zlib.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/file_write.h"

namespace engine {

namespace {

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    // Most significant byte first, as PNG requires: 300 becomes 0, 0, 1, 44.
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    out.insert(out.end(), b, b + 4);
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    putBigEndian(out, static_cast<uint32_t>(size));
    // Taken after the length, because the checksum covers the type and data but not the length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    putBigEndian(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// The "sub" filter: each byte minus the same channel of the pixel to its left. Game pictures
// have long stretches of one colour and smooth gradients, which it turns into runs of zeros
// and small numbers that the fastest deflate level still packs well.
void subFilter(const uint8_t* row, size_t bytes, uint8_t* out) {
    out[0] = 1;  // filter type: sub
    ++out;
    // The first pixel has no left neighbour, so its four bytes are copied unchanged.
    const size_t first = bytes < 4 ? bytes : 4;
    std::memcpy(out, row, first);
    for (size_t i = 4; i < bytes; ++i) out[i] = static_cast<uint8_t>(row[i] - row[i - 4]);
}

}  // namespace

void writePng(const Image& image, const std::string& path) {
    // Also ensures that the row loop runs at least once, so its last round can finish the stream.
    if (image.width <= 0 || image.height <= 0) throw AssetError(path, "cannot write a picture without pixels");
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> out;
    // Only a guess to save regrowing; the vector still grows if the file is larger.
    out.reserve(rowBytes * image.height / 2 + 1024);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), signature, signature + 8);
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(image.width));
    putBigEndian(header, static_cast<uint32_t>(image.height));
    const uint8_t rest[5] = {8, 6, 0, 0, 0};  // 8 bits a channel, RGBA, deflate, filters per row, no interlace
    header.insert(header.end(), rest, rest + 5);
    putChunk(out, "IHDR", header.data(), header.size());

    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw AssetError(path, "cannot start the PNG compressor");
    std::vector<uint8_t> filtered(rowBytes + 1);
    // Sized for the worst case of all rows, each with its filter byte, so one deflate call a row
    // is enough and the output never needs draining midway.
    std::vector<uint8_t> packed(deflateBound(&zs, static_cast<uLong>((rowBytes + 1) * image.height)));
    zs.next_out = packed.data();
    zs.avail_out = static_cast<uInt>(packed.size());
    for (int y = 0; y < image.height; ++y) {
        subFilter(image.rgba.data() + static_cast<size_t>(y) * rowBytes, rowBytes, filtered.data());
        zs.next_in = filtered.data();
        zs.avail_in = static_cast<uInt>(filtered.size());
        // Only the last row asks for Z_FINISH, which flushes what zlib still holds and ends the
        // stream.
        const int rc = deflate(&zs, y + 1 == image.height ? Z_FINISH : Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // z_stream has no destructor, so its memory must be released before throwing.
            deflateEnd(&zs);
            throw AssetError(path, "PNG compression failed");
        }
    }
    // avail_out has counted down from the buffer's size, so the difference is the number of bytes
    // produced.
    const size_t packedSize = packed.size() - zs.avail_out;
    deflateEnd(&zs);
    putChunk(out, "IDAT", packed.data(), packedSize);
    putChunk(out, "IEND", nullptr, 0);

    const std::string_view bytes(reinterpret_cast<const char*>(out.data()), out.size());
    // An empty string means success; otherwise it is the reason for the failure.
    if (std::string why = writeWholeFile(path, bytes); !why.empty()) throw AssetError(path, why);
}

}  // namespace engine
