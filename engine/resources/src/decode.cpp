/*
 * Unpacks base64, zlib, gzip and zstd data, and checks a picture's header before its pixels are
 * decoded. Bad input ends in an AssetError that carries the file name given by the caller. The
 * three decompressors share one convention: a nonzero expected size must be met exactly, while 0
 * means unknown and maxSize is the cap. For pictures, readPictureHeader() picks the format by its
 * first bytes, lets the matching size reader find width and height, then applies the size limits.
 */
#include "engine/decode.h"

#include <zlib.h>
#include <zstd.h>

#include <array>
#include <cstring>

#include "engine/assets.h"

namespace engine::decode {

namespace {

// Maps a character's byte value to its 6-bit value, with -1 for everything outside the alphabet,
// so that base64() needs one lookup per character. Built at compile time.
constexpr std::array<int8_t, 256> makeBase64Table() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kBase64 = makeBase64Table();

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v';
}

std::string sizeText(size_t n) {
    return std::to_string(n) + " bytes";
}

// windowBits 15: zlib header; 15 + 16: gzip header.
std::vector<uint8_t> inflateWith(int windowBits, const char* what, const std::vector<uint8_t>& in, size_t expectedSize,
                                 const std::string& file, size_t maxSize) {
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) throw AssetError(file, std::string(what) + ": cannot start decoder");
    std::vector<uint8_t> out;
    size_t limit = expectedSize ? expectedSize : maxSize;
    // A known size is allocated at once. Otherwise the guess is four times the input, at least
    // 1024 bytes and at most maxSize, and the loop doubles it as needed: 1000 bytes of input start
    // with 4000, then 8000.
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
                zs.next_out = &probe;
                zs.avail_out = 1;
                rc = inflate(&zs, Z_NO_FLUSH);
                // The stream ended without touching the probe byte, so the output fits exactly.
                // The extra call is needed because inflate may fill the buffer before it has read
                // the checksum that ends the stream.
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
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(out.size() - produced);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR means inflate could make no progress. With no input left it never will, and
        // without this exit the loop would spin, since the next check lets that code pass.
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
    // Only output that is too short gets here; longer output was caught by the probe.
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
            ++padding;
            continue;
        }
        int8_t v = kBase64[static_cast<uint8_t>(c)];
        // Padding may only end the text: once a '=' was seen, a further data character is an
        // error. White space is skipped anywhere.
        if (v < 0 || padding) throw AssetError(file, "bad base64 data (unexpected character)");
        // Bits gather in acc and leave as soon as 8 are there. "TWE=" has values 19, 22 and 4:
        // after two characters acc is 1238 with 12 bits, giving byte 77 and keeping 6 in 4 bits;
        // the third makes 388 with 10 bits, giving byte 97 and leaving 2 bits over. Text without
        // its '=' decodes the same way.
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
    // One byte more than the limit, so that output that is too long shows as ob.pos > limit. With
    // an expected size of 100 the buffer has 101 bytes, and writing the last one proves the data
    // too long.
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
        // A return of 0 means a frame is complete and flushed. If input remains, the loop goes on,
        // so several frames in a row are joined into one output.
        if (rc == 0 && ib.pos == ib.size) break;  // last frame complete, input used up
        // All input is used, the output still has room and the frame is not finished: more input
        // would be needed.
        if (ib.pos == ib.size && ob.pos < ob.size) {
            ZSTD_freeDStream(ds);
            throw AssetError(file, "zstd: compressed data is truncated");
        }
        if (ob.pos == ob.size) {
            // The buffer can still grow here, because a full one of limit + 1 bytes was rejected
            // above. The resize may move the data, so dst and size are set again, while pos stays
            // valid as an offset.
            out.resize(std::min(out.size() * 2, limit + 1));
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

namespace {

// Reads n bytes, at most 4 to fit the result; the caller makes sure they exist.
uint32_t bigEndian(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}
uint32_t littleEndian(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

struct DeclaredSize {
    int64_t width = -1, height = -1;  // -1: the header does not say
};

DeclaredSize pngSize(const std::vector<uint8_t>& b) {
    // Signature, then the IHDR chunk: length, type, width, height (big-endian).
    if (b.size() < 24 || std::memcmp(&b[12], "IHDR", 4) != 0) return {};
    return {bigEndian(&b[16], 4), bigEndian(&b[20], 4)};
}

// Every chunk (length, type, data, CRC) lies inside the file, up to the IEND chunk. The PNG
// decoder does not stop at the end of its input: a chunk that claims to run past it made it
// read the same bytes again for minutes.
bool pngChunksFit(const std::vector<uint8_t>& b) {
    // Chunks start after the 8-byte signature, and each takes 12 bytes besides its data.
    size_t at = 8;
    while (at + 12 <= b.size()) {
        const size_t length = bigEndian(&b[at], 4);
        // Compared by subtraction, which the loop condition keeps from going below zero; adding a
        // huge length to the position could wrap where size_t has 32 bits. In a file of 100 bytes
        // the first chunk can hold 100 - 8 - 12 = 80 bytes of data.
        if (length > b.size() - at - 12) return false;
        if (std::memcmp(&b[at + 4], "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return false;
}

// Needs at least 8 bytes, which readPictureHeader() checks first. The first letter gives the byte
// order for all later reads, and only the first directory is searched.
DeclaredSize tiffSize(const std::vector<uint8_t>& b) {
    const bool little = b[0] == 'I';
    auto read = [&](size_t at, int n) { return little ? littleEndian(&b[at], n) : bigEndian(&b[at], n); };
    if (read(2, 2) != 42) return {};  // 43 would be a BigTIFF, which the game does not read
    size_t ifd = read(4, 4);
    if (ifd + 2 > b.size()) return {};
    size_t entries = read(ifd, 2);
    DeclaredSize size;
    // Entries have 12 bytes each: tag, type, count and value. The count comes from the file, so
    // the loop also stops at the last entry that fits.
    for (size_t i = 0; i < entries && ifd + 2 + (i + 1) * 12 <= b.size(); ++i) {
        size_t e = ifd + 2 + i * 12;
        uint32_t tag = read(e, 2), type = read(e + 2, 2);
        if (tag != 256 && tag != 257) continue;
        // Tags 256 and 257 are width and height. Type 3 is a 16-bit value, held in the first two
        // bytes of the value field in either byte order; type 4 fills all four. Another type
        // leaves -1, which is reported as a damaged header.
        int64_t value = type == 3 ? read(e + 8, 2) : type == 4 ? read(e + 8, 4) : -1;
        (tag == 256 ? size.width : size.height) = value;
    }
    return size;
}

DeclaredSize jpegSize(const std::vector<uint8_t>& b) {
    // Segments after the start marker until a start-of-frame, which holds height then width.
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xff) return {};
        uint8_t marker = b[at + 1];
        if (marker == 0xff) {  // fill byte
            ++at;
            continue;
        }
        size_t length = bigEndian(&b[at + 2], 2);
        // Start-of-frame markers are C0 to CF without C4, C8 and CC, which are other kinds of
        // segment in that range.
        bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (at + 9 > b.size()) return {};
            // After the marker come length (2 bytes), precision (1), height at offset 5 and width
            // at offset 7.
            return {bigEndian(&b[at + 7], 2), bigEndian(&b[at + 5], 2)};
        }
        if (length < 2) return {};
        // The length counts its own two bytes but not the marker's: a length of 16 moves on by 18.
        at += 2 + length;
    }
    return {};
}

DeclaredSize bmpSize(const std::vector<uint8_t>& b) {
    if (b.size() < 26) return {};
    uint32_t header = littleEndian(&b[14], 4);
    // The 12-byte header stores both sides as unsigned 16-bit numbers; the larger ones use signed
    // 32-bit fields.
    if (header == 12) return {littleEndian(&b[18], 2), littleEndian(&b[20], 2)};
    // Height is negative for rows stored from the top.
    int64_t height = static_cast<int32_t>(littleEndian(&b[22], 4));
    // The height is widened to 64 bits before the sign changes, so even the smallest 32-bit value
    // can be negated. A negative width stays negative and is reported as a damaged header.
    return {static_cast<int32_t>(littleEndian(&b[18], 4)), height < 0 ? -height : height};
}

}  // namespace

void checkPictureSize(int64_t width, int64_t height, const std::string& file) {
    if (width <= 0 || height <= 0) throw AssetError(file, "picture has no pixels");
    // The sides are tested first, so the product is computed only for sides within the limit.
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        throw AssetError(file, "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                   " pixels is larger than allowed (" + std::to_string(kMaxPictureSide) + " a side, " +
                                   std::to_string(kMaxPicturePixels >> 20) + " M pixels)");
    }
}

const char* checkPictureHeader(const std::vector<uint8_t>& bytes, const std::string& file) {
    // The decoder's name for the type, such as "JPG" where messages say "JPEG". It points to a
    // string literal, so the caller need not free or copy it.
    return readPictureHeader(bytes, file).format;
}

PictureHeader readPictureHeader(const std::vector<uint8_t>& bytes, const std::string& file) {
    auto starts = [&](const char* magic, size_t n) {
        return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
    };
    DeclaredSize size;
    const char* format = nullptr;  // as the header names it
    const char* type = nullptr;    // as the decoder names it
    if (starts("\x89PNG\r\n\x1a\n", 8)) {
        format = type = "PNG";
        size = pngSize(bytes);
        // Without a readable IHDR the chunk walk is skipped and the missing size is reported
        // below.
        if (size.width >= 0 && !pngChunksFit(bytes))
            throw AssetError(file, "damaged PNG (cut short, or a chunk runs past the end of the file)");
    } else if (starts("II", 2) || starts("MM", 2)) {
        format = "TIFF", type = "TIF";
        // A shorter file keeps the size at -1 and fails as a damaged header.
        if (bytes.size() >= 8) size = tiffSize(bytes);
    } else if (starts("\xff\xd8", 2)) {
        format = "JPEG", type = "JPG";
        size = jpegSize(bytes);
    } else if (starts("BM", 2)) {
        format = type = "BMP";
        size = bmpSize(bytes);
    } else {
        throw AssetError(file, "not a picture the game reads (PNG, TIFF, JPEG or BMP)");
    }
    if (size.width < 0 || size.height < 0)
        throw AssetError(file, std::string("damaged ") + format + " header (no picture size)");
    checkPictureSize(size.width, size.height, file);
    return {type, size.width, size.height};
}

}  // namespace engine::decode
