/*
 * Packs known bytes with zlib and zstd themselves, unpacks them with the decode functions and
 * compares. The same packed data is then cut, damaged or given a wrong size, and errorOf turns the
 * AssetError into text so that the message can be searched for the file name and the reason.
 */
#include "engine/decode.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include "engine/assets.h"

using namespace engine;

namespace {

std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::vector<uint8_t> deflate(const std::vector<uint8_t>& in, bool gzipHeader) {
    z_stream zs{};
    // Window bits of 15 give a zlib header, and adding 16 asks for a gzip one.
    deflateInit2(&zs, 9, Z_DEFLATED, gzipHeader ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&zs, in.size()) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    // This is zlib's own function, found through the type of its argument. One call finishes the
    // stream because the buffer was sized from deflateBound.
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::vector<uint8_t> zstdCompress(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out(ZSTD_compressBound(in.size()));
    // The inner call runs first, while the buffer still has its full bound; the result then trims
    // it to the bytes written.
    out.resize(ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3));
    return out;
}

// Gives an empty string if nothing was thrown. Exceptions other than AssetError pass through and
// fail the test.
std::string errorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const AssetError& e) {
        return e.what();
    }
    return "";
}

TEST(DecodeTest, Base64) {
    struct Case {
        const char* text;
        const char* decoded;  // null: an error
    };
    const Case cases[] = {
        {"", ""},      {"aGk=", "hi"}, {"aGk", "hi"},     {" a G\n k = ", "hi"}, {"aGVsbG8=", "hello"},
        {"YQ==", "a"}, {"a", nullptr}, {"aGk*", nullptr}, {"aG=k", nullptr},     {"aGk===", nullptr},
    };
    // White space is skipped and the padding may be missing, but a lone "a" carries just 6 bits,
    // too few for a byte.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.decoded) {
            EXPECT_EQ(decode::base64(c.text, "f"), bytes(c.decoded));
        } else {
            EXPECT_NE(errorOf([&] { decode::base64(c.text, "f.tmx"); }).find("f.tmx: bad base64"), std::string::npos);
        }
    }
}

TEST(DecodeTest, CompressedStreams) {
    std::vector<uint8_t> data(4000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 % 13);
    using Fn = std::vector<uint8_t> (*)(const std::vector<uint8_t>&, size_t, const std::string&, size_t);
    // The arguments of fn are the packed bytes, the expected size (0 if unknown), the name for
    // messages and the largest size allowed.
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
        EXPECT_NE(errorOf([&] { c.fn(c.packed, data.size() + 4, "m.tmx", 1 << 20); }).find("wrong decompressed size"),
                  std::string::npos);
        // Expecting 3996 bytes from a stream of 4000 is reported as too large, while expecting
        // 4004 above is a wrong size.
        EXPECT_NE(errorOf([&] { c.fn(c.packed, data.size() - 4, "m.tmx", 1 << 20); }).find("larger than"),
                  std::string::npos);
        EXPECT_NE(errorOf([&] { c.fn(c.packed, 0, "m.tmx", 100); }).find("larger than 100 bytes"), std::string::npos);
        std::vector<uint8_t> cut(c.packed.begin(), c.packed.begin() + static_cast<long>(c.packed.size() / 2));
        EXPECT_NE(errorOf([&] { c.fn(cut, data.size(), "m.tmx", 1 << 20); }).find("m.tmx: " + name), std::string::npos);
        std::vector<uint8_t> flipped = c.packed;
        flipped[flipped.size() / 2] ^= 0x55;
        // In gzip this byte holds the header flags and in zstd it ends the magic number, so the
        // header is damaged as well as the middle.
        flipped[3] ^= 0xff;
        std::string e = errorOf([&] { c.fn(flipped, data.size(), "m.tmx", 1 << 20); });
        EXPECT_NE(e.find("m.tmx: " + name), std::string::npos) << e;
        EXPECT_NE(errorOf([&] { c.fn({}, data.size(), "m.tmx", 1 << 20); }), "");
    }
    EXPECT_TRUE(decode::looksGzip(deflate(data, true)));
    EXPECT_FALSE(decode::looksGzip(deflate(data, false)));
}

}  // namespace
