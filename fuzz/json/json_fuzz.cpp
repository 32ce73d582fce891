// Feeds arbitrary bytes to Json::parse. A text that parses valid must read the same a second
// time, dump to JSON text that parses valid again to the same dump, and the lookups must hold
// on whatever came out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "json98/json98.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n  first:  %s\n  second: %s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// Walks the value with every accessor and both index forms.
void touch(const json98::Json& value, int depth) {
    (void)value.int_value();
    (void)value.long_value();
    (void)value.float_value();
    (void)value.bool_value();
    const auto& items = value.array_items();
    (void)value[items.size()];  // one past the end
    for (std::size_t i = 0; i < items.size() && depth < 8; ++i) touch(value[i], depth + 1);
    for (const auto& [key, member] : value.object_items()) {
        if (&value[std::string(key)] != &member) fail("key lookup missed", std::string(key), member.dump());
        if (!key.empty() && key.find('/') == std::string::npos && &value.JsonAtPath(std::string(key)) != &member) {
            fail("path lookup missed", std::string(key), member.dump());
        }
        if (depth < 8) touch(member, depth + 1);
    }
}

// Keys are dumped without escapes, so only values whose keys need none read back.
bool keysDumpAsJson(const json98::Json& value) {
    for (const auto& [key, member] : value.object_items()) {
        for (unsigned char c : key)
            if (c == '"' || c == '\\' || c < 0x20) return false;
        if (key.find("\xE2\x80\xA8") != std::string::npos || key.find("\xE2\x80\xA9") != std::string::npos)
            return false;
        if (!keysDumpAsJson(member)) return false;
    }
    for (const auto& item : value.array_items())
        if (!keysDumpAsJson(item)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const json98::Json value = json98::Json::parse(text);
    if (!value.is_valid()) return 0;
    touch(value, 0);

    const std::string first = value.dump();
    // The reader keeps its buffers from one text to the next: nothing of the last text may
    // show in the next one.
    if (json98::Json::parse(text).dump() != first) fail("a second read differs", text, first);
    if (keysDumpAsJson(value)) {
        const json98::Json again = json98::Json::parse(first);
        if (!again.is_valid()) fail("dump does not parse", text, first);
        const std::string second = again.dump();
        if (first != second) fail("dump changed on a second round", first, second);
    }

    json98::Json copy(value);
    if (copy.dump() != first) fail("copy dumps differently", first, copy.dump());
    json98::Json assigned("earlier text");
    assigned = value;
    if (assigned.dump() != first) fail("assignment dumps differently", first, assigned.dump());
    return 0;
}
