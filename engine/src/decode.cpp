/*
 * Turns base64 text and zlib, gzip or zstd streams into byte vectors, and throws an AssetError
 * carrying the caller's file name when the data is malformed, cut short or of the wrong length.
 * The functions share no changing state, so a call needs no setup and depends on no earlier one.
 * For the compressed formats a non-zero expectedSize is both the output limit and the exact length
 * required; zero means the length is unknown, and then maxSize is the limit.
 */
#include "engine/decode.h"

#include <zlib.h>
#include <zstd.h>

#include <array>

#include "engine/assets.h"

namespace engine::decode {

namespace {

constexpr std::array<int8_t, 256> makeBase64Table() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kBase64 = makeBase64Table();

// Takes a plain char of either sign and ignores the locale, unlike std::isspace, which needs an
// unsigned value.
bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v';
}

std::string sizeText(size_t n) {
    return std::to_string(n) + " bytes";
}

// windowBits 15: zlib header; 15 + 16: gzip header.
std::vector<uint8_t> inflateWith(int windowBits, const char* what, const std::vector<uint8_t>& in, size_t expectedSize,
                                 const std::string& file, size_t maxSize) {
    // Zeroed fields make zlib use its own allocator. The stream has no destructor, so each way out
    // after inflateInit2 calls inflateEnd before throwing or returning.
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) throw AssetError(file, std::string(what) + ": cannot start decoder");
    std::vector<uint8_t> out;
    size_t limit = expectedSize ? expectedSize : maxSize;
    // With no known size the first guess is four times the input, at least 1024 and at most
    // maxSize: 100 bytes in start with 1024 out, 1000 start with 4000.
    out.resize(expectedSize ? expectedSize : std::min<size_t>(std::max<size_t>(in.size() * 4, 1024), maxSize));
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    size_t produced = 0;
    int rc = Z_OK;
    while (true) {
        if (produced == out.size()) {
            if (out.size() >= limit) {
                // Full: one more byte of output would mean the data is longer than allowed.
                uint8_t probe;
                // A stream that fits exactly may still have its end marker and checksum unread, so
                // inflate must run once more. Stream end with the probe byte untouched means an
                // exact fit.
                zs.next_out = &probe;
                zs.avail_out = 1;
                rc = inflate(&zs, Z_NO_FLUSH);
                if (rc == Z_STREAM_END && zs.avail_out == 1) break;
                inflateEnd(&zs);
                if (rc == Z_BUF_ERROR && zs.avail_out == 1) {
                    throw AssetError(file, std::string(what) + ": compressed data is truncated");
                }
                if (rc == Z_OK || rc == Z_STREAM_END) {
                    throw AssetError(file, std::string(what) + ": decompressed data is larger than " + sizeText(limit));
                }
                throw AssetError(file, std::string(what) + ": corrupt compressed data");
            }
            out.resize(std::min(limit, out.size() * 2));
        }
        // Set again each round, because the resize above may have moved the buffer.
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(out.size() - produced);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (rc == Z_STREAM_END) break;
        // Truncation shows one round late: the call that uses up the input can still return Z_OK,
        // and the next one, unable to progress, returns Z_BUF_ERROR.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) {
            inflateEnd(&zs);
            throw AssetError(file, std::string(what) + ": compressed data is truncated");
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            inflateEnd(&zs);
            throw AssetError(file, std::string(what) + ": corrupt compressed data" +
                                       (zs.msg ? std::string(" (") + zs.msg + ")" : std::string()));
        }
    }
    inflateEnd(&zs);
    out.resize(produced);
    // Only output that is too short gets here; longer output was refused by the probe.
    if (expectedSize && produced != expectedSize) {
        throw AssetError(file, std::string(what) + ": wrong decompressed size: " + sizeText(produced) + ", expected " +
                                   sizeText(expectedSize));
    }
    return out;
}

}  // namespace

std::vector<uint8_t> base64(std::string_view text, const std::string& file) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int bits = 0;
    size_t padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            // Padding is counted but not required: "TQ" and "TQ==" both give the single byte 'M',
            // and the 4 leftover bits are dropped.
            ++padding;
            continue;
        }
        // The cast keeps bytes above 127 from becoming negative indices where char is signed.
        int8_t v = kBase64[static_cast<uint8_t>(c)];
        if (v < 0 || padding) throw AssetError(file, "bad base64 data (unexpected character)");
        // Each character adds 6 bits, and a byte leaves as soon as 8 are there. For "TW" (19, 22)
        // acc is 1238 with 12 bits: 1238 >> 4 gives 77, 'M', and the low 4 bits, 6, stay for the
        // next character.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    // 6 leftover bits cannot hold a byte: the text lost a character.
    if (bits >= 6 || padding > 2) throw AssetError(file, "bad base64 data (truncated)");
    return out;
}

std::vector<uint8_t> zlib(const std::vector<uint8_t>& in, size_t expectedSize, const std::string& file,
                          size_t maxSize) {
    return inflateWith(15, "zlib", in, expectedSize, file, maxSize);
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& in, size_t expectedSize, const std::string& file,
                          size_t maxSize) {
    return inflateWith(15 + 16, "gzip", in, expectedSize, file, maxSize);
}

std::vector<uint8_t> zstd(const std::vector<uint8_t>& in, size_t expectedSize, const std::string& file,
                          size_t maxSize) {
    size_t limit = expectedSize ? expectedSize : maxSize;
    ZSTD_DStream* ds = ZSTD_createDStream();
    if (!ds) throw AssetError(file, "zstd: cannot start decoder");
    // One byte of room beyond the limit lets overlong output show itself as ob.pos > limit: an
    // expected 100 bytes get a buffer of 101.
    std::vector<uint8_t> out(expectedSize ? expectedSize + 1 : std::min<size_t>(in.size() * 4 + 1024, limit + 1));
    ZSTD_inBuffer ib{in.data(), in.size(), 0};
    ZSTD_outBuffer ob{out.data(), out.size(), 0};
    size_t rc = 1;
    while (true) {
        rc = ZSTD_decompressStream(ds, &ob, &ib);
        if (ZSTD_isError(rc)) {
            std::string why = ZSTD_getErrorName(rc);
            ZSTD_freeDStream(ds);
            throw AssetError(file, "zstd: corrupt compressed data (" + why + ")");
        }
        if (ob.pos > limit) {
            ZSTD_freeDStream(ds);
            throw AssetError(file, "zstd: decompressed data is larger than " + sizeText(limit));
        }
        // A zero rc with input left over does not stop the loop, so frames placed one after
        // another decode into one output.
        if (rc == 0 && ib.pos == ib.size) break;  // last frame complete, input used up
        // Free room in the output shows that the decoder is waiting for input, not for space.
        if (ib.pos == ib.size && ob.pos < ob.size) {
            ZSTD_freeDStream(ds);
            throw AssetError(file, "zstd: compressed data is truncated");
        }
        if (ob.pos == ob.size) {
            out.resize(std::min(out.size() * 2, limit + 1));
            // The resize may move the buffer, so dst is renewed; pos stays, and decoding goes on
            // behind the bytes already written.
            ob.dst = out.data();
            ob.size = out.size();
        }
    }
    ZSTD_freeDStream(ds);
    out.resize(ob.pos);
    if (expectedSize && out.size() != expectedSize) {
        throw AssetError(
            file, "zstd: wrong decompressed size: " + sizeText(out.size()) + ", expected " + sizeText(expectedSize));
    }
    return out;
}

}  // namespace engine::decode
