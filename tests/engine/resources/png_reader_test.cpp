// The quick PNG reader against the general decoder: the same pixels for every picture the
// game ships and for every row filter on random pixels, and every file it does not take whole
// (other formats, odd chunks, damage) left to the general decoder, which reads or refuses it.

#include "png_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "engine/assets.h"
#include "engine/file_read.h"
#include "png_rgba_reader.h"

namespace {

using engine::Image;
namespace fs = std::filesystem;

// PNG stores its integers with the most significant byte first: 13 becomes 0, 0, 0, 13.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers the type and the data but not the
// length. The type must have at least four characters, since four are copied.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The forward filters, written the plain way from their definition.
uint8_t predict(int filter, int a, int b, int c) {
    switch (filter) {
        case 1:
            return static_cast<uint8_t>(a);
        case 2:
            return static_cast<uint8_t>(b);
        case 3:
            // The sum is made in int, so 200 and 100 give 150 and do not wrap before the halving.
            return static_cast<uint8_t>((a + b) / 2);
        // The Paeth predictor takes the neighbour nearest to a + b - c, with ties going to a, then
        // b. For a = 10, b = 20, c = 10 the estimate is 20 and the distances are 10, 0 and 10, so
        // b is chosen.
        case 4: {
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
        }
        // Filter 0 predicts nothing. Numbers above 4 land here too, which lets a test write rows
        // with a filter type that does not exist.
        default:
            return 0;
    }
}

// A picture to be encoded: file() turns it into the bytes of a PNG, using filtered() for the row
// data. The filter list must not be empty, because rows pick from it by remainder, and pixels must
// hold width x height x channels bytes. Depth and interlace go into the header only; the rows are
// laid out as 8-bit and not interlaced whatever they say.
struct Picture {
    uint32_t width = 0, height = 0;
    uint8_t depth = 8, colourType = 6, interlace = 0;
    std::vector<uint8_t> pixels;                                            // rows of width x channels bytes
    std::vector<int> filters;                                               // a filter per row, in turn
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extraChunks;  // before the data
    int dataChunks = 1;  // the compressed stream split over this many chunks
    int zlibLevel = 6;

    int channels() const { return colourType == 6 ? 4 : colourType == 2 ? 3 : 1; }

    std::vector<uint8_t> filtered() const {
        const size_t n = channels(), row = width * n;
        std::vector<uint8_t> out;
        for (size_t y = 0; y < height; ++y) {
            const int f = filters[y % filters.size()];
            out.push_back(static_cast<uint8_t>(f));
            for (size_t i = 0; i < row; ++i) {
                const uint8_t* p = pixels.data() + y * row;
                // Neighbours outside the picture count as 0. They are taken from the unfiltered
                // pixels, which are what a decoder has rebuilt by the time it reaches this byte.
                const int a = i >= n ? p[i - n] : 0, b = y ? p[i - row] : 0, c = y && i >= n ? p[i - row - n] : 0;
                // The difference wraps modulo 256: a pixel of 5 predicted as 200 is stored as 61,
                // and adding 200 again gives 5.
                out.push_back(static_cast<uint8_t>(p[i] - predict(f, a, b, c)));
            }
        }
        return out;
    }

    std::vector<uint8_t> file() const {
        std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        std::vector<uint8_t> header;
        put32(header, width);
        put32(header, height);
        // With the two sizes this makes the 13 bytes of the header; withDeclaredSize relies on
        // that layout.
        header.insert(header.end(), {depth, colourType, 0, 0, interlace});
        chunk(out, "IHDR", header);
        for (const auto& [type, data] : extraChunks) chunk(out, type.c_str(), data);
        const std::vector<uint8_t> raw = filtered();
        // The bound is the worst case for the buffer. compress2 replaces it with the true length,
        // to which the buffer is then cut.
        uLongf packedSize = compressBound(raw.size());
        std::vector<uint8_t> packed(packedSize);
        compress2(packed.data(), &packedSize, raw.data(), raw.size(), zlibLevel);
        packed.resize(packedSize);
        for (int i = 0; i < dataChunks; ++i) {
            // Each piece starts where the one before ended, so no byte is lost to rounding: 100
            // bytes in 3 chunks split at 33 and 66.
            const size_t from = packed.size() * i / dataChunks, to = packed.size() * (i + 1) / dataChunks;
            chunk(out, "IDAT", std::vector<uint8_t>(packed.begin() + from, packed.begin() + to));
        }
        chunk(out, "IEND", {});
        return out;
    }
};

Picture randomPicture(uint32_t width, uint32_t height, uint8_t colourType, std::vector<int> filters, unsigned seed) {
    Picture p;
    p.width = width, p.height = height, p.colourType = colourType, p.filters = std::move(filters);
    std::mt19937 rng(seed);
    // The colour type has to be set before this, as channels() depends on it.
    p.pixels.resize(size_t{width} * height * p.channels());
    // Runs of one value beside noise: the predictors meet ties as well as wrap-arounds.
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = rng() % 3 ? static_cast<uint8_t>(rng()) : 200;
    return p;
}

// The file with another size in its header (and the header's checksum to match).
std::vector<uint8_t> withDeclaredSize(std::vector<uint8_t> bytes, uint32_t width, uint32_t height) {
    std::vector<uint8_t> size;
    put32(size, width);
    put32(size, height);
    // The width starts at byte 16, after the 8-byte signature and the chunk's length and type. The
    // checksum covers 17 bytes from 12 on, the type and 13 of data, and is stored at 29.
    std::copy(size.begin(), size.end(), bytes.begin() + 16);
    std::vector<uint8_t> crc;
    put32(crc, static_cast<uint32_t>(crc32(0, bytes.data() + 12, 17)));
    std::copy(crc.begin(), crc.end(), bytes.begin() + 29);
    return bytes;
}

void expectSamePixels(const Image& quick, const Image& general) {
    ASSERT_EQ(quick.width, general.width);
    ASSERT_EQ(quick.height, general.height);
    // Compared as one truth value, so a mismatch does not print the pixel buffers.
    EXPECT_TRUE(quick.rgba == general.rgba);
}

TEST(PngReader, EveryGamePictureTakesTheQuickWayWithTheGeneralDecodersPixels) {
    int pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(KAVAROO_ASSETS_DIR)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        const engine::FileRead file = engine::readWholeFile(entry.path().string(), engine::Assets::kMaxFileSize);
        ASSERT_EQ(file.status, engine::FileReadStatus::Ok);
        const std::optional<Image> quick = engine::readPlainRgbaPng(file.bytes, "asset");
        ASSERT_TRUE(quick.has_value());
        expectSamePixels(*quick, engine::readAnyPng(file.bytes, "asset"));
        ++pictures;
    }
    // Without this, a folder with no pictures would pass with nothing checked.
    EXPECT_GT(pictures, 20);
}

TEST(PngReader, EveryRowFilterOnRandomPixels) {
    struct Case {
        uint32_t width, height;
        uint8_t colourType;
        std::vector<int> filters;
        int dataChunks;
    };
    const Case cases[] = {
        {1, 1, 6, {4}, 1},                 // one pixel: no left, no above
        {1, 9, 2, {0, 1, 2, 3, 4}, 1},     // one column of RGB
        {7, 5, 6, {4, 3, 2, 1, 0}, 3},     // the stream over several chunks
        {33, 40, 2, {4, 4, 3, 1, 2}, 2},   // RGB rows of an odd length
        {300, 64, 6, {4, 3, 4, 2, 1}, 5},  // wide RGBA
    };
    // A fixed seed for each case makes a failure repeat with the same pixels.
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " type " +
                     std::to_string(c.colourType));
        const std::vector<uint8_t> bytes = randomPicture(c.width, c.height, c.colourType, c.filters, seed++).file();
        const std::optional<Image> quick = engine::readPlainRgbaPng(bytes, "random.png");
        ASSERT_TRUE(quick.has_value());
        expectSamePixels(*quick, engine::readAnyPng(bytes, "random.png"));
    }
}

TEST(PngReader, WhatTheQuickWayLeavesIsReadOrRefusedByTheGeneralDecoder) {
    // Builds a new picture on each call, so a change made for one case does not reach the next.
    auto base = [] { return randomPicture(20, 12, 6, {0, 1, 2, 3, 4}, 7); };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool readable;  // by the general decoder
    };
    std::vector<Case> cases;
    {
        Picture p = base();
        p.extraChunks.push_back({"gAMA", {0, 0, 0xb1, 0x8f}});
        cases.push_back({"a gamma chunk, which changes colours", p.file(), true});
    }
    {
        Picture p = base();
        p.extraChunks.push_back({"tRNS", {0, 1, 0, 2, 0, 3}});
        p.colourType = 2;
        // RGB needs 3 bytes a pixel, so the 960 bytes made for RGBA are cut to 720.
        p.pixels.resize(size_t{p.width} * p.height * 3);
        cases.push_back({"RGB with a transparent colour", p.file(), true});
    }
    {
        Picture p = base();
        p.colourType = 0;
        p.pixels.resize(size_t{p.width} * p.height);
        cases.push_back({"grey", p.file(), true});
    }
    {
        Picture p = base();
        p.zlibLevel = 0;
        // The lower-case first letter marks the chunk as optional, so a decoder that does not know
        // it may skip it.
        p.extraChunks.push_back({"zzZz", {1}});
        cases.push_back({"an unknown chunk", p.file(), true});
    }
    {
        std::vector<uint8_t> bytes = base().file();
        bytes[bytes.size() - 12 - 5] ^= 1;  // inside the data chunk's checksum
        cases.push_back({"a damaged data checksum", bytes, false});
    }
    {
        Picture p = base();
        p.filters = {5};
        cases.push_back({"a filter type that does not exist", p.file(), false});
    }
    // The header asks for 13 rows but the stream holds 12, so it ends 81 bytes short: a filter
    // byte and 20 pixels of 4 bytes.
    cases.push_back({"fewer rows than declared", withDeclaredSize(base().file(), 20, 13), false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The quick reader answers with an empty result even for damaged files; the error is left
        // to readPng.
        EXPECT_FALSE(engine::readPlainRgbaPng(c.bytes, "odd.png").has_value());
        if (c.readable) {
            EXPECT_EQ(engine::readPng(c.bytes, "odd.png").width, 20);
        } else {
            EXPECT_THROW(engine::readPng(c.bytes, "odd.png"), engine::AssetError);
        }
    }
}

TEST(PngReader, SizeLimitsHoldOnTheQuickWay) {
    // The data no longer matters: the size is refused first.
    const std::vector<uint8_t> bytes = withDeclaredSize(randomPicture(1, 1, 6, {0}, 3).file(), 16385, 1);
    try {
        engine::readPlainRgbaPng(bytes, "wide.png");
        // Unlike the odd files above, a picture that is too large must throw here and not come
        // back as an empty result.
        ADD_FAILURE() << "no error";
    } catch (const engine::AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("wide.png: picture of 16385 x 1 pixels is larger than allowed"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
