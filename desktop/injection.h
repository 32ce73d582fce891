#pragma once
// Device events put into SDL's own event queue at chosen ticks of the window loop, for tests
// of the live input path (the hidden option --inject-events FILE). They are read back by the
// loop like any event from the system, so what they cause is what a player's input causes.
//
// One event a line, '#' starts a comment; T counts the loop's 1/60 s steps from 1 (frames,
// and the steps that the background skips); positions in design units:
//   T mouse down|up|move X Y          T finger down|up|move ID X Y
//   T key down|up NAME                (SDL key names: Escape, Right, Space, Return, Alt+Return)
//   T pad down|up a|b|x|back          T pad axis leftx|lefty|righttrigger VALUE
//   T window minimized|restored|focus-lost|focus-gained
//   T resize WIDTH HEIGHT             (the window itself is resized)

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/types.h"

namespace desktop {

struct Injected {
    enum class Kind { Mouse, Finger, Key, PadButton, PadAxis, Window, Resize };
    uint64_t tick = 1;
    Kind kind = Kind::Mouse;
    bool down = false, move = false;
    int id = 0;          // finger id; pad axis value
    engine::Vec2 point;  // design units
    SDL_Keycode key = SDLK_UNKNOWN;
    Uint16 modifiers = 0;
    int code = 0;    // pad button or axis; window event; resize width
    int height = 0;  // resize height
};

// Throws engine::InputScriptError naming the file and line.
std::vector<Injected> loadInjection(const std::string& path);
std::vector<Injected> parseInjection(const std::string& text, const std::string& sourceName);

// Pushes the event into SDL's queue. designToFraction maps design units to fractions of the
// window (0..1, origin top left).
void pushInjected(const Injected& event, SDL_Window* window,
                  const std::function<SDL_FPoint(engine::Vec2)>& designToFraction);

}  // namespace desktop
