#include "injection.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/input_script.h"

namespace desktop {

std::vector<Injected> parseInjection(const std::string& text, const std::string& sourceName) {
    std::vector<Injected> out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string what;
        Injected e;
        long long tick = 0;
        if (!(in >> tick)) {
            if (in.eof() && line.find_first_not_of(" \t\r") == std::string::npos) continue;
            throw engine::InputScriptError(sourceName, number, "a line starts with its tick, a whole number");
        }
        if (tick < 1) throw engine::InputScriptError(sourceName, number, "ticks count from 1");
        e.tick = static_cast<uint64_t>(tick);
        auto fail = [&](const std::string& why) { throw engine::InputScriptError(sourceName, number, why); };
        if (!(in >> what)) fail("an event is missing after the tick");
        std::string phase;
        auto readPhase = [&] {
            if (!(in >> phase) || (phase != "down" && phase != "up" && phase != "move"))
                fail("expected down, up or move");
            e.down = phase == "down";
            e.move = phase == "move";
        };
        if (what == "mouse") {
            e.kind = Injected::Kind::Mouse;
            readPhase();
            if (!(in >> e.point.x >> e.point.y)) fail("mouse events need X Y");
        } else if (what == "finger") {
            e.kind = Injected::Kind::Finger;
            readPhase();
            if (!(in >> e.id >> e.point.x >> e.point.y)) fail("finger events need ID X Y");
        } else if (what == "key") {
            e.kind = Injected::Kind::Key;
            readPhase();
            if (e.move) fail("keys go down or up");
            std::string name;
            if (!(in >> name)) fail("a key needs its name");
            if (name.rfind("Alt+", 0) == 0) {
                e.modifiers = KMOD_LALT;
                name = name.substr(4);
            }
            e.key = SDL_GetKeyFromName(name.c_str());
            if (e.key == SDLK_UNKNOWN) fail("unknown key '" + name + "'");
        } else if (what == "pad") {
            std::string name;
            if (!(in >> phase)) fail("expected down, up or axis");
            if (phase == "axis") {
                e.kind = Injected::Kind::PadAxis;
                if (!(in >> name >> e.id)) fail("a pad axis needs its name and value");
                e.code = SDL_GameControllerGetAxisFromString(name.c_str());
                if (e.code == SDL_CONTROLLER_AXIS_INVALID) fail("unknown pad axis '" + name + "'");
            } else if (phase == "down" || phase == "up") {
                e.kind = Injected::Kind::PadButton;
                e.down = phase == "down";
                if (!(in >> name)) fail("a pad button needs its name");
                e.code = SDL_GameControllerGetButtonFromString(name.c_str());
                if (e.code == SDL_CONTROLLER_BUTTON_INVALID) fail("unknown pad button '" + name + "'");
            } else {
                fail("expected down, up or axis");
            }
        } else if (what == "window") {
            e.kind = Injected::Kind::Window;
            std::string name;
            if (!(in >> name)) fail("a window event needs its name");
            if (name == "minimized")
                e.code = SDL_WINDOWEVENT_MINIMIZED;
            else if (name == "restored")
                e.code = SDL_WINDOWEVENT_RESTORED;
            else if (name == "focus-lost")
                e.code = SDL_WINDOWEVENT_FOCUS_LOST;
            else if (name == "focus-gained")
                e.code = SDL_WINDOWEVENT_FOCUS_GAINED;
            else
                fail("unknown window event '" + name + "'");
        } else if (what == "resize") {
            e.kind = Injected::Kind::Resize;
            if (!(in >> e.code >> e.height) || e.code < 1 || e.height < 1) fail("resize needs a width and a height");
        } else {
            fail("unknown event '" + what + "'");
        }
        std::string extra;
        if (in >> extra) fail("unexpected '" + extra + "' at the end of the line");
        out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const Injected& a, const Injected& b) { return a.tick < b.tick; });
    return out;
}

std::vector<Injected> loadInjection(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw engine::InputScriptError(path, 0, "cannot read the file");
    std::ostringstream text;
    text << in.rdbuf();
    return parseInjection(text.str(), path);
}

void pushInjected(const Injected& e, SDL_Window* window,
                  const std::function<SDL_FPoint(engine::Vec2)>& designToFraction) {
    SDL_Event ev{};
    const Uint32 windowId = SDL_GetWindowID(window);
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    const SDL_FPoint f = designToFraction(e.point);
    switch (e.kind) {
        case Injected::Kind::Mouse:
            if (e.move) {
                ev.type = SDL_MOUSEMOTION;
                ev.motion.windowID = windowId;
                ev.motion.state = SDL_BUTTON_LMASK;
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
            ev.cbutton.which = 0;
            ev.cbutton.button = static_cast<Uint8>(e.code);
            ev.cbutton.state = e.down ? SDL_PRESSED : SDL_RELEASED;
            break;
        case Injected::Kind::PadAxis:
            ev.type = SDL_CONTROLLERAXISMOTION;
            ev.caxis.which = 0;
            ev.caxis.axis = static_cast<Uint8>(e.code);
            ev.caxis.value = static_cast<Sint16>(std::clamp(e.id, -32768, 32767));
            break;
        case Injected::Kind::Window:
            ev.type = SDL_WINDOWEVENT;
            ev.window.windowID = windowId;
            ev.window.event = static_cast<Uint8>(e.code);
            break;
        case Injected::Kind::Resize:
            SDL_SetWindowSize(window, e.code, e.height);
            return;
    }
    SDL_PushEvent(&ev);
}

}  // namespace desktop
