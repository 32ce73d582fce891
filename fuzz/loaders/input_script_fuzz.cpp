// Feeds arbitrary text to the two line formats: input scripts and injected device events.
// A script that reads must write back, line by line, to lines that read the same.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/input_script.h"
#include "injection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        for (const engine::ScriptedInput& input : engine::parseInputScript(text, "fuzz.txt")) {
            const std::string line = engine::formatInputLine(input);
            auto again = engine::parseInputScript(line, "again.txt");
            if (again.size() != 1 || engine::formatInputLine(again[0]) != line) __builtin_trap();
        }
    } catch (const engine::InputScriptError&) {
    }
    try {
        (void)desktop::parseInjection(text, "fuzz.txt");
    } catch (const engine::InputScriptError&) {
    }
    return 0;
}
