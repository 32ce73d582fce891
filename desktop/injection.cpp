/*
 * Reads a text script of timed device events into a list ordered by tick, and turns one entry of
 * such a list into a real SDL event. loadInjection hands the whole file to parseInjection, which
 * throws at the first bad line, so a caller gets a complete script or none. pushInjected does not
 * look at the entry's tick: calling it at the right step is the caller's part. The two halves
 * share only the Injected record, whose id and code fields change meaning with its kind.
 */
#include "injection.h"

#include <algorithm>
#include <optional>

#include "engine/file_read.h"
#include "engine/input_script.h"
#include "engine/line_reader.h"
#include "engine/number_reader.h"

namespace desktop {

// One cursor, next, walks the words of a line and the take helpers move it on, so a branch must
// take its words in the order they are written. The first word is read without a bounds check:
// this counts on forEachWordLine passing at least one word.
std::vector<Injected> parseInjection(const std::string& text, const std::string& sourceName) {
    std::vector<Injected> out;
    engine::forEachWordLine(text, [&](int number, const std::vector<std::string_view>& words) {
        // Throws, so code after a failed check may dereference its optional without testing it
        // again.
        auto fail = [&](const std::string& why) { throw engine::InputScriptError(sourceName, number, why); };
        size_t next = 0;
        // The next word, or nothing at the end of the line.
        auto take = [&]() -> std::optional<std::string> {
            if (next == words.size()) return std::nullopt;
            return std::string(words[next++]);
        };
        // Nothing comes back for a missing word, a word that is no number and a number out of
        // range alike, so callers give one message for all three. The bounds passed in must fit an
        // int, or the cast would lose bits.
        auto takeInt = [&](int64_t min, int64_t max) -> std::optional<int> {
            if (next == words.size()) return std::nullopt;
            std::optional<int64_t> v = engine::readInteger(words[next++], min, max);
            if (!v) return std::nullopt;
            return static_cast<int>(*v);
        };
        // Both coordinates or nothing: in "5 mouse down 100" the cursor is at 3 of 4 words, 3 + 2
        // > 4, and the caller reports the missing X Y.
        auto takePoint = [&]() -> std::optional<engine::Vec2> {
            if (next + 2 > words.size()) return std::nullopt;
            std::optional<float> x = engine::readFloat(words[next]), y = engine::readFloat(words[next + 1]);
            next += 2;
            if (!x || !y) return std::nullopt;
            return engine::Vec2(*x, *y);
        };
        Injected e;
        std::optional<int64_t> tick = engine::readInteger(words[next++]);
        if (!tick) fail("a line starts with its tick, a whole number");
        // Checked while the number is still signed: cast first, a tick of -1 would become a huge
        // unsigned one and pass.
        if (*tick < 1) fail("ticks count from 1");
        e.tick = static_cast<uint64_t>(*tick);
        std::optional<std::string> what = take();
        if (!what) fail("an event is missing after the tick");
        // "up" has no flag of its own: it is down and move both false, which is how pushInjected
        // tells it.
        auto readPhase = [&] {
            std::optional<std::string> phase = take();
            if (!phase || (*phase != "down" && *phase != "up" && *phase != "move")) fail("expected down, up or move");
            e.down = *phase == "down";
            e.move = *phase == "move";
        };
        if (*what == "mouse") {
            e.kind = Injected::Kind::Mouse;
            readPhase();
            std::optional<engine::Vec2> p = takePoint();
            if (!p) fail("mouse events need X Y");
            e.point = *p;
        } else if (*what == "finger") {
            e.kind = Injected::Kind::Finger;
            readPhase();
            // The id has to be taken before the point, since both move the same cursor. Its upper
            // limit also keeps the 1000 + id of pushInjected well inside an int.
            std::optional<int> id = takeInt(0, 1000000);
            std::optional<engine::Vec2> p = takePoint();
            if (!id || !p) fail("finger events need ID X Y");
            e.id = *id;
            e.point = *p;
        } else if (*what == "key") {
            e.kind = Injected::Kind::Key;
            readPhase();
            if (e.move) fail("keys go down or up");
            std::optional<std::string> name = take();
            if (!name) fail("a key needs its name");
            // "Alt+Return" becomes the key Return with the left Alt modifier; SDL looks up only
            // the part after the prefix.
            if (name->rfind("Alt+", 0) == 0) {
                e.modifiers = KMOD_LALT;
                *name = name->substr(4);
            }
            e.key = SDL_GetKeyFromName(name->c_str());
            if (e.key == SDLK_UNKNOWN) fail("unknown key '" + *name + "'");
        } else if (*what == "pad") {
            std::optional<std::string> phase = take();
            if (!phase) fail("expected down, up or axis");
            if (*phase == "axis") {
                e.kind = Injected::Kind::PadAxis;
                std::optional<std::string> name = take();
                // The limits are those of SDL's signed 16-bit axis value. The value travels in id
                // because code holds the axis.
                std::optional<int> value = takeInt(-32768, 32767);
                if (!name || !value) fail("a pad axis needs its name and value");
                e.id = *value;
                e.code = SDL_GameControllerGetAxisFromString(name->c_str());
                if (e.code == SDL_CONTROLLER_AXIS_INVALID) fail("unknown pad axis '" + *name + "'");
            } else if (*phase == "down" || *phase == "up") {
                e.kind = Injected::Kind::PadButton;
                e.down = *phase == "down";
                std::optional<std::string> name = take();
                if (!name) fail("a pad button needs its name");
                e.code = SDL_GameControllerGetButtonFromString(name->c_str());
                if (e.code == SDL_CONTROLLER_BUTTON_INVALID) fail("unknown pad button '" + *name + "'");
            } else {
                fail("expected down, up or axis");
            }
        } else if (*what == "window") {
            e.kind = Injected::Kind::Window;
            std::optional<std::string> name = take();
            if (!name) fail("a window event needs its name");
            if (*name == "minimized")
                e.code = SDL_WINDOWEVENT_MINIMIZED;
            else if (*name == "restored")
                e.code = SDL_WINDOWEVENT_RESTORED;
            else if (*name == "focus-lost")
                e.code = SDL_WINDOWEVENT_FOCUS_LOST;
            else if (*name == "focus-gained")
                e.code = SDL_WINDOWEVENT_FOCUS_GAINED;
            else
                fail("unknown window event '" + *name + "'");
        } else if (*what == "resize") {
            e.kind = Injected::Kind::Resize;
            // The two declarators are evaluated from left to right, so the first number is the
            // width.
            std::optional<int> width = takeInt(1, 65536), height = takeInt(1, 65536);
            if (!width || !height) fail("resize needs a width and a height");
            e.code = *width;
            e.height = *height;
        } else {
            fail("unknown event '" + *what + "'");
        }
        // Leftover words are an error rather than ignored: "5 resize 800 600 1" fails on the last
        // 1.
        if (std::optional<std::string> extra = take()) fail("unexpected '" + *extra + "' at the end of the line");
        out.push_back(e);
    });
    // Lines may stand in any order in the file. The sort must be stable so that events of one tick
    // keep their file order: a down and an up both at tick 5 must not swap.
    std::stable_sort(out.begin(), out.end(), [](const Injected& a, const Injected& b) { return a.tick < b.tick; });
    return out;
}

std::vector<Injected> loadInjection(const std::string& path) {
    engine::FileRead file = engine::readWholeFile(path, engine::kMaxInputScriptSize);
    if (file.status != engine::FileReadStatus::Ok)
        throw engine::InputScriptError(path, 0, "cannot read the file (" + file.reason + ")");
    return parseInjection(std::string(file.bytes.begin(), file.bytes.end()), path);
}

void pushInjected(const Injected& e, SDL_Window* window,
                  const std::function<SDL_FPoint(engine::Vec2)>& designToFraction) {
    // Zeroed, so fields not set below have a known value. For the mouse this leaves which at 0,
    // not SDL_TOUCH_MOUSEID, and LiveInput does not drop the event as the echo of a finger.
    SDL_Event ev{};
    const Uint32 windowId = SDL_GetWindowID(window);
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    // Called for every kind, also those without a position, so the function must accept the
    // default point.
    const SDL_FPoint f = designToFraction(e.point);
    switch (e.kind) {
        case Injected::Kind::Mouse:
            if (e.move) {
                ev.type = SDL_MOUSEMOTION;
                ev.motion.windowID = windowId;
                ev.motion.state = SDL_BUTTON_LMASK;
                // Mouse events carry window coordinates, finger events fractions. A fraction of
                // 0.25 in a window 1280 wide gives 320, which LiveInput divides by the width
                // again; the cast drops less than one unit.
                ev.motion.x = static_cast<Sint32>(f.x * ww);
                ev.motion.y = static_cast<Sint32>(f.y * wh);
            } else {
                ev.type = e.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                ev.button.windowID = windowId;
                ev.button.button = SDL_BUTTON_LEFT;
                ev.button.state = e.down ? SDL_PRESSED : SDL_RELEASED;
                ev.button.clicks = 1;
                ev.button.x = static_cast<Sint32>(f.x * ww);
                ev.button.y = static_cast<Sint32>(f.y * wh);
            }
            break;
        case Injected::Kind::Finger:
            ev.type = e.move ? SDL_FINGERMOTION : e.down ? SDL_FINGERDOWN : SDL_FINGERUP;
            ev.tfinger.touchId = 1;
            ev.tfinger.fingerId = 1000 + e.id;  // SDL's finger ids are arbitrary numbers
            ev.tfinger.x = f.x;
            ev.tfinger.y = f.y;
            ev.tfinger.pressure = 1;
            ev.tfinger.windowID = windowId;
            break;
        case Injected::Kind::Key:
            ev.type = e.down ? SDL_KEYDOWN : SDL_KEYUP;
            ev.key.windowID = windowId;
            ev.key.state = e.down ? SDL_PRESSED : SDL_RELEASED;
            ev.key.keysym.sym = e.key;
            ev.key.keysym.scancode = SDL_GetScancodeFromKey(e.key);
            ev.key.keysym.mod = e.modifiers;
            break;
        case Injected::Kind::PadButton:
            ev.type = e.down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            // Buttons and axes use the same pad id, so LiveInput gathers them in one pad state. It
            // makes that state on the first event, with no device opened.
            ev.cbutton.which = 0;
            ev.cbutton.button = static_cast<Uint8>(e.code);
            ev.cbutton.state = e.down ? SDL_PRESSED : SDL_RELEASED;
            break;
        case Injected::Kind::PadAxis:
            ev.type = SDL_CONTROLLERAXISMOTION;
            ev.caxis.which = 0;
            ev.caxis.axis = static_cast<Uint8>(e.code);
            // The parser already keeps to this range; the clamp covers entries built in code,
            // where a cast of 40000 would wrap to -25536.
            ev.caxis.value = static_cast<Sint16>(std::clamp(e.id, -32768, 32767));
            break;
        case Injected::Kind::Window:
            ev.type = SDL_WINDOWEVENT;
            ev.window.windowID = windowId;
            ev.window.event = static_cast<Uint8>(e.code);
            break;
        case Injected::Kind::Resize:
            // The window is really resized, and SDL reports the change with its own events.
            // Returning here keeps the still empty ev out of the queue.
            SDL_SetWindowSize(window, e.code, e.height);
            return;
    }
    // SDL copies the event into its queue, so a local variable is enough.
    SDL_PushEvent(&ev);
}

}  // namespace desktop
