/*
 * Checks the base64, zlib, gzip and zstd decoders against data packed on the spot by the real
 * libraries, and the picture reader against files built byte by byte. The builders feed one
 * another: deflate packs the zlib and gzip cases and also the IDAT chunk that png assembles
 * through pngChunk, while chunkPastTheEnd and cutBy damage a PNG that was good. Errors come back
 * from assetErrorOf as an optional text, so a case fails both when nothing is thrown and when the
 * message lacks the expected words.
 */
#include "engine/decode.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include "engine/assets.h"
#include "engine/texture.h"
#include "engine_fixture.h"

using namespace engine;

namespace {

using enginetest::assetErrorOf;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Optional;

std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Window bits of 15 give a zlib wrapper; adding 16 makes the library write a gzip header and
// trailer instead. The inner call with a z_stream reaches the library's own deflate by overload,
// not this helper.
std::vector<uint8_t> deflate(const std::vector<uint8_t>& in, bool gzipHeader) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, gzipHeader ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // The bound plus 32 spare bytes lets a single Z_FINISH call write the whole stream, so no loop
    // over the output is needed; total_out then gives the length really used.
    std::vector<uint8_t> out(deflateBound(&zs, in.size()) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::vector<uint8_t> zstdCompress(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out(ZSTD_compressBound(in.size()));
    // The size is passed as the capacity first, then the vector shrinks to the byte count that
    // ZSTD_compress returns. The 3 is the compression level.
    out.resize(ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3));
    return out;
}

TEST(DecodeTest, Base64) {
    struct Case {
        const char* text;
        const char* decoded;  // null: an error
    };
    // Padding may be left out and white space is skipped, but a lone character (just 6 bits), a
    // foreign character, a '=' between digits and surplus '=' are refused.
    const Case cases[] = {
        {"", ""},      {"aGk=", "hi"}, {"aGk", "hi"},     {" a G\n k = ", "hi"}, {"aGVsbG8=", "hello"},
        {"YQ==", "a"}, {"a", nullptr}, {"aGk*", nullptr}, {"aG=k", nullptr},     {"aGk===", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.decoded) {
            EXPECT_EQ(decode::base64(c.text, "f"), bytes(c.decoded));
        } else {
            EXPECT_THAT(assetErrorOf([&] { decode::base64(c.text, "f.tmx"); }),
                        Optional(HasSubstr("f.tmx: bad base64")));
        }
    }
}

TEST(DecodeTest, CompressedStreams) {
    std::vector<uint8_t> data(4000);
    // Gives 0, 7, 1, 8, 2 and so on, repeating every 13 bytes, so the data packs well without
    // being constant.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 % 13);
    using Fn = std::vector<uint8_t> (*)(const std::vector<uint8_t>&, size_t, const std::string&, size_t);
    // The decoders share one signature, so the same checks run over each through a pointer: packed
    // bytes, expected size (0 for unknown), file name for errors, and a limit in bytes.
    struct Codec {
        const char* name;
        Fn fn;
        std::vector<uint8_t> packed;
    };
    const Codec codecs[] = {
        {"zlib", decode::zlib, deflate(data, false)},
        {"gzip", decode::gzip, deflate(data, true)},
        {"zstd", decode::zstd, zstdCompress(data)},
    };
    for (const Codec& c : codecs) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.fn(c.packed, data.size(), "m.tmx", 1 << 20), data);
        EXPECT_EQ(c.fn(c.packed, 0, "m.tmx", 1 << 20), data) << "size not known in advance";
        std::string name = c.name;
        // Expecting 4004 bytes from a stream of 4000 is a size error, while expecting 3996 is an
        // overrun with its own message, so the two directions are told apart.
        EXPECT_THAT(assetErrorOf([&] { c.fn(c.packed, data.size() + 4, "m.tmx", 1 << 20); }),
                    Optional(HasSubstr("wrong decompressed size")));
        EXPECT_THAT(assetErrorOf([&] { c.fn(c.packed, data.size() - 4, "m.tmx", 1 << 20); }),
                    Optional(HasSubstr("larger than")));
        EXPECT_THAT(assetErrorOf([&] { c.fn(c.packed, 0, "m.tmx", 100); }),
                    Optional(HasSubstr("larger than 100 bytes")));
        // Half a stream is a valid start without an end: it must be an error under the codec's
        // name, not a partial result.
        std::vector<uint8_t> cut(c.packed.begin(), c.packed.begin() + static_cast<long>(c.packed.size() / 2));
        EXPECT_THAT(assetErrorOf([&] { c.fn(cut, data.size(), "m.tmx", 1 << 20); }),
                    Optional(HasSubstr("m.tmx: " + name)));
        std::vector<uint8_t> flipped = c.packed;
        // The middle byte and byte 3 are both damaged. Byte 3 is the flag byte in gzip and the
        // last magic byte in zstd; in zlib, whose header is two bytes, it already belongs to the
        // packed data.
        flipped[flipped.size() / 2] ^= 0x55;
        flipped[3] ^= 0xff;
        EXPECT_THAT(assetErrorOf([&] { c.fn(flipped, data.size(), "m.tmx", 1 << 20); }),
                    Optional(HasSubstr("m.tmx: " + name)));
        EXPECT_THAT(assetErrorOf([&] { c.fn({}, data.size(), "m.tmx", 1 << 20); }), Optional(HasSubstr("m.tmx: ")));
    }
    // Gzip streams start with the bytes 1f 8b, zlib streams with this window size with 78.
    EXPECT_TRUE(decode::looksGzip(deflate(data, true)));
    EXPECT_FALSE(decode::looksGzip(deflate(data, false)));
}

}  // namespace

namespace {

// Most significant byte first, as PNG stores its numbers: 16385 becomes 00 00 40 01.
void bigEndian32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, but the checksum runs over type and data, so the two are
// joined in body before it is taken.
void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    bigEndian32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    bigEndian32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A grey PNG of width x height; `rows` of them really stored (fewer make a tiny file that
// declares a big picture).
std::vector<uint8_t> png(uint32_t width, uint32_t height, uint32_t rows) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    bigEndian32(header, width);
    bigEndian32(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey
    pngChunk(out, "IHDR", header);
    // Each stored row is one filter byte and width grey bytes, hence width + 1. All zeros means no
    // filter and black pixels.
    pngChunk(out, "IDAT", deflate(std::vector<uint8_t>(static_cast<size_t>(width + 1) * rows, 0), false));
    pngChunk(out, "IEND", {});
    return out;
}

// A little-endian TIFF whose directory, at offset 8, has two entries: tag 256 for the width and
// 257 for the height, each a single 32-bit value. No pixel data follows.
std::vector<uint8_t> tiffHeader(uint32_t width, uint32_t height) {
    std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0};
    for (auto [tag, value] : {std::pair{256u, width}, std::pair{257u, height}}) {
        // The value is stored low byte first: 20000 becomes 20 4e 00 00.
        const uint8_t entry[12] = {static_cast<uint8_t>(tag),
                                   static_cast<uint8_t>(tag >> 8),
                                   4,
                                   0,
                                   1,
                                   0,
                                   0,
                                   0,
                                   static_cast<uint8_t>(value),
                                   static_cast<uint8_t>(value >> 8),
                                   static_cast<uint8_t>(value >> 16),
                                   static_cast<uint8_t>(value >> 24)};
        b.insert(b.end(), entry, entry + 12);
    }
    return b;
}

// A copy with a 1.5 MB background chunk declared after the header, holding 6 bytes.
std::vector<uint8_t> chunkPastTheEnd(std::vector<uint8_t> good) {
    const uint8_t chunk[] = {0x00, 0x17, 0x00, 0x06, 'b', 'K', 'G', 'D', 0, 0, 0, 0, 0, 0};
    // 33 is the 8-byte signature plus the 25 bytes of IHDR: length 4, type 4, data 13, checksum 4.
    good.insert(good.begin() + 33, chunk, chunk + sizeof chunk);  // after signature and IHDR
    return good;
}

// n must not exceed the size, or the subtraction wraps. Cutting 12 bytes removes exactly the IEND
// chunk, which has a length, a type and a checksum but no data.
std::vector<uint8_t> cutBy(std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(bytes.size() - n);
    return bytes;
}

}  // namespace

TEST(DecodeTest, PicturesOverTheSizeLimitsAreRefusedBeforeDecoding) {
    // A small picture decodes; the limits are a side of 16384 and 64 M pixels.
    Image ok = Image::decode(png(3, 2, 2), "ok.png");
    EXPECT_EQ(ok.width, 3);
    EXPECT_EQ(ok.height, 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // 16384 x 4097 is 67125248 pixels, one row over the limit of 67108864, though both sides are
    // allowed. The BMP height d0 8a ff ff is -30000, which means rows stored top-down, so the
    // limit has to hold for its magnitude.
    const Case cases[] = {
        {"a valid picture one pixel too wide", png(16385, 1, 1), "larger than allowed"},
        {"a tiny file declaring 40000 x 40000", png(40000, 40000, 1), "40000 x 40000 pixels is larger"},
        {"sides allowed, pixels not", png(16384, 4097, 1), "larger than allowed"},
        {"a PNG declaring no pixels", png(0, 5, 0), "no pixels"},
        {"a TIFF declaring 20000 x 20000", tiffHeader(20000, 20000), "larger than allowed"},
        {"a JPEG declaring 65535 x 65535",
         {0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 11, 8, 0xff, 0xff, 0xff, 0xff, 1},
         "larger than allowed"},
        {"a BMP declaring 30000 x -30000",
         {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 0x30, 0x75, 0, 0, 0xd0, 0x8a, 0xff, 0xff},
         "larger than allowed"},
        {"a PNG cut inside its header", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13}, "damaged PNG"},
        // The decoder reads on past the end of its input: it used to spin for minutes here.
        {"a chunk claiming to run past the end", chunkPastTheEnd(png(3, 2, 2)), "damaged PNG"},
        {"a PNG cut before its end chunk", cutBy(png(3, 2, 2), 12), "damaged PNG"},
        {"a format the game does not read", bytes("GIF89a\x10\x00\x10\x00"), "not a picture the game reads"},
        // A decoder that guessed the format from the contents would read this as a drawing.
        {"a JPEG header before a drawing",
         bytes(std::string("\xff\xd8\xff\xc1\xbd\x3c\x08\x01\x02\x01\x02 ") +
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\"><rect width=\"20\" "
               "height=\"20\"/></svg>"),
         "not a picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name ends in .png whatever the bytes are, so the format has to be told from the
        // contents.
        EXPECT_THAT(assetErrorOf([&] { Image::decode(c.bytes, "hostile.png"); }),
                    Optional(AllOf(HasSubstr("hostile.png: "), HasSubstr(c.error))));
    }
}
