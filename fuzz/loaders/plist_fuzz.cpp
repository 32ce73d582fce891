// Feeds arbitrary bytes to the property-list reader and reads every value it gives back in
// every way the game reads values.
#include <cstddef>
#include <cstdint>

#include "engine/assets.h"
#include "engine/plist.h"

namespace {
void touch(const engine::Value& v, int depth) {
    (void)v.asInt();
    (void)v.asInt64();
    (void)v.asDouble();
    (void)v.asBool();
    (void)v.asString();
    if (depth > 70) return;
    for (const engine::Value& item : v.asValueVector()) touch(item, depth + 1);
    for (const auto& [key, item] : v.asValueMap()) {
        if (&v[key] != &item) __builtin_trap();  // a key must find its own value
        touch(item, depth + 1);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        touch(engine::parsePlist(std::vector<unsigned char>(data, data + size), "fuzz.plist"), 0);
    } catch (const engine::AssetError&) {
    }
    return 0;
}
