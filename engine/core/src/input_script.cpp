/*
 * Turns text scripts into input events ordered by frame, and events back into script lines.
 * Loading reads the file and hands its text to the parser, which throws InputScriptError with the
 * source name and line number at the first bad line, so a script is taken whole or not at all.
 */
#include "engine/input_script.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "engine/file_read.h"
#include "engine/line_reader.h"
#include "engine/number_reader.h"

namespace engine {

std::vector<ScriptedInput> parseInputScript(const std::string& text, const std::string& sourceName) {
    std::vector<ScriptedInput> result;
    forEachWordLine(text, [&](int number, const std::vector<std::string_view>& w) {
        // Throws and never returns, which is why the optionals below are dereferenced right after
        // their check.
        auto fail = [&](const std::string& reason) { throw InputScriptError(sourceName, number, reason); };
        auto word = [&](size_t i) { return std::string(w[i]); };
        // w[0] exists, because lines without words are not passed on. In "12 down 0 100 250.5" the
        // words are the frame, the event, the touch id, x and y.
        std::optional<int64_t> frame = readInteger(w[0], 1);
        if (!frame) fail("frame must be a whole number from 1 on, not '" + word(0) + "'");
        if (w.size() < 2) fail("missing event after the frame");
        ScriptedInput input;
        input.frame = static_cast<uint64_t>(*frame);
        const std::string_view kind = w[1];
        if (kind == "key") {
            if (w.size() != 3) fail("'key' takes one key code");
            std::optional<int64_t> code = readInteger(w[2], 0, 100000);
            if (!code) fail("bad key code '" + word(2) + "'");
            input.event.kind = InputEvent::Kind::Key;
            input.event.keyCode = static_cast<int>(*code);
        } else {
            if (kind == "down")
                input.event.kind = InputEvent::Kind::Down;
            else if (kind == "move")
                input.event.kind = InputEvent::Kind::Move;
            else if (kind == "up")
                input.event.kind = InputEvent::Kind::Up;
            else if (kind == "cancel")
                input.event.kind = InputEvent::Kind::Cancel;
            else
                fail("unknown event '" + word(1) + "' (down, move, up, cancel or key)");
            if (w.size() != 5) fail("'" + word(1) + "' takes a touch id, x and y");
            std::optional<int64_t> id = readInteger(w[2], 0, 1000000);
            if (!id) fail("bad touch id '" + word(2) + "'");
            std::optional<float> x = readFloat(w[3]), y = readFloat(w[4]);
            if (!x) fail("bad x '" + word(3) + "'");
            if (!y) fail("bad y '" + word(4) + "'");
            input.event.position = {*x, *y};
            input.event.id = static_cast<int>(*id);
        }
        result.push_back(input);
    });
    // Lines may stand in any frame order. The sort is stable, so a down and an up written for the
    // same frame stay in that order.
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    return result;
}

std::vector<ScriptedInput> loadInputScript(const std::string& path) {
    FileRead file = readWholeFile(path, kMaxInputScriptSize);
    if (file.status != FileReadStatus::Ok)
        throw InputScriptError(path, 0, "cannot read the input script (" + file.reason + ")");
    return parseInputScript(std::string(file.bytes.begin(), file.bytes.end()), path);
}

// Writes the form parseInputScript reads, without a line break: a key gives "7 key 13", a touch "7
// move 0 10.5 20".
std::string formatInputLine(const ScriptedInput& input) {
    std::ostringstream out;
    out << input.frame << ' ';
    const InputEvent& e = input.event;
    switch (e.kind) {
        case InputEvent::Kind::Down:
            out << "down";
            break;
        case InputEvent::Kind::Move:
            out << "move";
            break;
        case InputEvent::Kind::Up:
            out << "up";
            break;
        case InputEvent::Kind::Cancel:
            out << "cancel";
            break;
        case InputEvent::Kind::Key:
            out << "key " << e.keyCode;
            // A key line ends here, since the parser refuses further words after the code.
            return out.str();
    }
    char pos[64];
    // %g keeps six significant digits, enough for two decimals below 10000: 1234.56 is written in
    // full.
    std::snprintf(pos, sizeof pos, " %d %g %g", e.id, static_cast<double>(e.position.x),
                  static_cast<double>(e.position.y));
    out << pos;
    return out.str();
}

}  // namespace engine
