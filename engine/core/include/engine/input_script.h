#pragma once
// Input scripts: one event a line, '#' starts a comment; events of frame F are delivered at
// the start of frame F (frame 1 is the first); positions in design units.
//   F down ID X Y   F move ID X Y   F up ID X Y   F cancel ID X Y   F key CODE

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/events.h"

namespace engine {

struct ScriptedInput {
    uint64_t frame = 1;
    InputEvent event;
};

class InputScriptError : public std::runtime_error {
public:
    InputScriptError(const std::string& source, int line, const std::string& reason)
        : std::runtime_error(source + ":" + std::to_string(line) + ": " + reason), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// Events sorted by frame (stable); throws InputScriptError naming the line.
std::vector<ScriptedInput> parseInputScript(const std::string& text, const std::string& sourceName);
// Line formats read from files are at most this long: 16 MB, some 600 000 events.
inline constexpr size_t kMaxInputScriptSize = size_t{16} << 20;
// Throws InputScriptError (line 0) when the file is missing, a folder, larger than
// kMaxInputScriptSize or unreadable.
std::vector<ScriptedInput> loadInputScript(const std::string& path);
std::string formatInputLine(const ScriptedInput& input);

}  // namespace engine
