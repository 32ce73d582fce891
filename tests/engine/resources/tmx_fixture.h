/*
 * Points the engine's asset root at the map fixtures for one test and puts the old root back
 * afterwards, emptying the document cache at both ends. The text helpers need no fixture object:
 * one packs raw bytes as zlib data in base64, the other swaps a piece of text.
 */
#pragma once
// What the map tests share: the fixture folder as the assets root, the shared sample maps,
// and small helpers to write map text.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/software_canvas.h"
#include "engine/tmx_map.h"
#include "engine_fixture.h"

namespace enginetest {

inline const std::string kFixtures = std::string(KAVAROO_SOURCE_DIR) + "/tests/engine/fixtures";
inline const std::string kTestdata = std::string(KAVAROO_TESTDATA_DIR) + "/tmx";

class TmxTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Read before setRoot() replaces it, since TearDown() puts this value back.
        savedRoot_ = engine::Assets::root();
        engine::Assets::setRoot(kFixtures + "/tmx");
        engine::TmxDocument::clearCache();
        // Pictures are cached by asset name; these tests switch between asset folders.
        engine::TextureCache::instance().clear();
    }
    void TearDown() override {
        engine::Assets::setRoot(savedRoot_);
        engine::TmxDocument::clearCache();
        EngineTest::TearDown();
    }
    // Call before loading a map: this changes the root but empties no cache.
    static void useTestdata() {
        if (!std::filesystem::is_directory(kTestdata)) GTEST_SKIP() << "shared test data not found at " << kTestdata;
        engine::Assets::setRoot(kTestdata);
    }
    std::string savedRoot_;
};

inline std::string zlibBase64(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
    uLongf size = static_cast<uLongf>(packed.size());
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // compress() has set size to the bytes it wrote, fewer than packed can hold, so the loop ends
    // at size. A lone last byte 77 gives indices 19 and 16, then padding: "TQ==".
    for (size_t i = 0; i < size; i += 3) {
        uint32_t n = uint32_t{packed[i]} << 16;
        if (i + 1 < size) n |= uint32_t{packed[i + 1]} << 8;
        if (i + 2 < size) n |= packed[i + 2];
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < size ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < size ? alphabet[n & 63] : '=';
    }
    return out;
}

// Replaces only the first match; without one the text comes back unchanged.
inline std::string subst(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

}  // namespace enginetest
