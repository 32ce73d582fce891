#include "shortcuts.h"

namespace desktop {

shell::Key keyFromSdl(SDL_Keycode key) {
    switch (key) {
        case SDLK_RIGHT:
            return shell::Key::Right;
        case SDLK_SPACE:
            return shell::Key::Space;
        case SDLK_UP:
            return shell::Key::Up;
        case SDLK_DOWN:
            return shell::Key::Down;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return shell::Key::Enter;
        case SDLK_h:
            return shell::Key::H;
        case SDLK_r:
            return shell::Key::R;
        case SDLK_ESCAPE:
            return shell::Key::Escape;
        case SDLK_BACKSPACE:
            return shell::Key::Backspace;
        case SDLK_AC_BACK:
            return shell::Key::Back;
        default:
            return shell::Key::Other;
    }
}

std::optional<int> controlForKey(SDL_Keycode key, Uint16 modifiers) {
    return shell::controlForKey(keyFromSdl(key), (modifiers & KMOD_ALT) != 0);
}

bool isBackKey(SDL_Keycode key) {
    return shell::isBackKey(keyFromSdl(key));
}

bool padHolds(const PadState& pad, int control) {
    switch (control) {
        case 0:
            return pad.rightTrigger > kTriggerThreshold || pad.leftX > kStickDeadZone;
        case 1:
            return pad.a;
        case 2:
            return pad.leftY > kStickDeadZone || pad.b;  // SDL's y axis points down
        case 3:
            return pad.x;
        default:
            return false;
    }
}

}  // namespace desktop
