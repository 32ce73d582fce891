/*
 * Turns a text of timed input events into a list ordered by frame, and turns one event back into
 * its line. loadInputScript reads a file and passes its text to parseInputScript, which stops at
 * the first bad line with an InputScriptError carrying the source name and line number.
 * formatInputLine writes the word order that the parser reads.
 */
#include "engine/input_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

namespace {
bool parseInt(const std::string& s, long long& out) {
    // Without this check an empty string would pass, as the end pointer would already stand on the
    // terminator.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would make a good
    // number fail.
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return *end == '\0' && errno != ERANGE;
}

bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtof(s.c_str(), &end);
    // strtof accepts "inf" and "nan", so finiteness is checked separately.
    return *end == '\0' && errno != ERANGE && std::isfinite(out);
}
}  // namespace

std::vector<ScriptedInput> parseInputScript(const std::string& text, const std::string& sourceName) {
    std::vector<ScriptedInput> result;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Blank and comment-only lines are skipped after being counted, so error numbers still
        // match the text.
        if (w.empty()) continue;
        // Always throws, so the code after a failed check never runs; w[1] below relies on that.
        auto fail = [&](const std::string& reason) { throw InputScriptError(sourceName, number, reason); };
        long long frame = 0;
        if (!parseInt(w[0], frame) || frame < 1) fail("frame must be a whole number from 1 on, not '" + w[0] + "'");
        if (w.size() < 2) fail("missing event after the frame");
        ScriptedInput input;
        input.frame = static_cast<uint64_t>(frame);
        const std::string& kind = w[1];
        if (kind == "key") {
            long long code = 0;
            if (w.size() != 3) fail("'key' takes one key code");
            if (!parseInt(w[2], code) || code < 0 || code > 100000) fail("bad key code '" + w[2] + "'");
            input.event.kind = InputEvent::Kind::Key;
            input.event.keyCode = static_cast<int>(code);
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
                fail("unknown event '" + kind + "' (down, move, up, cancel or key)");
            // Frame, kind, id, x and y make five words. The kind is checked first, so a misspelt
            // event is reported as unknown.
            if (w.size() != 5) fail("'" + kind + "' takes a touch id, x and y");
            long long id = 0;
            if (!parseInt(w[2], id) || id < 0 || id > 1000000) fail("bad touch id '" + w[2] + "'");
            if (!parseFloat(w[3], input.event.position.x)) fail("bad x '" + w[3] + "'");
            if (!parseFloat(w[4], input.event.position.y)) fail("bad y '" + w[4] + "'");
            input.event.id = static_cast<int>(id);
        }
        result.push_back(input);
    }
    // Stable, so events of one frame keep their order in the text: a down and an up both on frame
    // 10 stay in that order.
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    return result;
}

std::vector<ScriptedInput> loadInputScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw InputScriptError(path, 0, "cannot open the input script");
    std::stringstream text;
    text << in.rdbuf();
    return parseInputScript(text.str(), path);
}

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
            return out.str();
    }
    char pos[64];
    // %g keeps six significant digits, so 1234.567 is written as 1234.57.
    std::snprintf(pos, sizeof pos, " %d %g %g", e.id, static_cast<double>(e.position.x),
                  static_cast<double>(e.position.y));
    out << pos;
    return out.str();
}

}  // namespace engine
