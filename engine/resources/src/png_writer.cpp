#include "png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/file_write.h"
#include "engine/worker_threads.h"

namespace engine {

namespace {

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    out.insert(out.end(), b, b + 4);
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    putBigEndian(out, static_cast<uint32_t>(size));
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
    const size_t first = bytes < 4 ? bytes : 4;
    std::memcpy(out, row, first);
    for (size_t i = 4; i < bytes; ++i) out[i] = static_cast<uint8_t>(row[i] - row[i - 4]);
}

struct Band {
    std::vector<uint8_t> packed;  // raw deflate blocks
    uLong adler = 1;              // of the band's filtered bytes
    size_t length = 0;            // filtered bytes
    bool ok = false;
};

// Rows [y0, y1) filtered and compressed on their own; the last band ends the deflate stream.
Band compressBand(const Image& image, size_t rowBytes, int y0, int y1, bool last) {
    Band band;
    std::vector<uint8_t> filtered((rowBytes + 1) * static_cast<size_t>(y1 - y0));
    for (int y = y0; y < y1; ++y)
        subFilter(image.rgba.data() + static_cast<size_t>(y) * rowBytes, rowBytes,
                  filtered.data() + (rowBytes + 1) * static_cast<size_t>(y - y0));
    band.length = filtered.size();
    band.adler = adler32(adler32(0, nullptr, 0), filtered.data(), static_cast<uInt>(filtered.size()));
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return band;
    band.packed.resize(deflateBound(&zs, static_cast<uLong>(filtered.size())) + 16);
    zs.next_in = filtered.data();
    zs.avail_in = static_cast<uInt>(filtered.size());
    zs.next_out = band.packed.data();
    zs.avail_out = static_cast<uInt>(band.packed.size());
    const int rc = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = last ? rc == Z_STREAM_END : rc == Z_OK && zs.avail_in == 0;
    band.packed.resize(band.packed.size() - zs.avail_out);
    deflateEnd(&zs);
    return band;
}

}  // namespace

int pngBands(int height) {
    if (!backgroundThreadsEnabled()) return 1;  // no thread to compress a second band on
    return std::clamp(height / 64, 1, std::clamp(usableCores(), 1, 8));
}

void writePng(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) throw AssetError(path, "cannot write a picture without pixels");
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> out;
    out.reserve(rowBytes * image.height / 2 + 1024);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), signature, signature + 8);
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(image.width));
    putBigEndian(header, static_cast<uint32_t>(image.height));
    const uint8_t rest[5] = {8, 6, 0, 0, 0};  // 8 bits a channel, RGBA, deflate, filters per row, no interlace
    header.insert(header.end(), rest, rest + 5);
    putChunk(out, "IHDR", header.data(), header.size());

    // The rows in bands compressed side by side, each a run of deflate blocks ending on a byte
    // boundary (the last one closes the stream): joined, they make one zlib stream.
    const int bands = pngBands(image.height);
    std::vector<std::future<Band>> work;
    for (int b = 0; b < bands; ++b) {
        const int y0 = image.height * b / bands, y1 = image.height * (b + 1) / bands;
        work.push_back(std::async(
            bands > 1 ? std::launch::async : std::launch::deferred,
            [&image, rowBytes, y0, y1, last = b + 1 == bands] { return compressBand(image, rowBytes, y0, y1, last); }));
    }
    std::vector<uint8_t> idat = {0x78, 0x01};  // deflate, 32 KB window, fastest level
    uLong adler = adler32(0, nullptr, 0);
    bool failed = false;
    for (auto& w : work) {
        Band band = w.get();
        failed = failed || !band.ok;
        idat.insert(idat.end(), band.packed.begin(), band.packed.end());
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
    }
    if (failed) throw AssetError(path, "PNG compression failed");
    putBigEndian(idat, static_cast<uint32_t>(adler));
    putChunk(out, "IDAT", idat.data(), idat.size());
    putChunk(out, "IEND", nullptr, 0);

    const std::string_view bytes(reinterpret_cast<const char*>(out.data()), out.size());
    if (std::string why = writeWholeFile(path, bytes); !why.empty()) throw AssetError(path, why);
}

}  // namespace engine
