/*
 * Translates keys and gamepad state into control numbers, keeping no state of its own. The numbers
 * are positions in kControls, so reordering that array without changing the cases here would press
 * the wrong control.
 */
#include "shortcuts.h"

namespace desktop {

std::optional<int> controlForKey(SDL_Keycode key, Uint16 modifiers) {
    switch (key) {
        case SDLK_RIGHT:
            return 0;
        case SDLK_SPACE:
        case SDLK_UP:
            return 1;
        case SDLK_DOWN:
            return 2;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (modifiers & KMOD_ALT) return std::nullopt;
            return 3;
        case SDLK_h:
            return 4;
        case SDLK_r:
            return 5;
        default:
            return std::nullopt;
    }
}

bool isBackKey(SDL_Keycode key) {
    return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK;
}

// Home and rate, 4 and 5, have no gamepad input and end in the default. A stick at exactly 12000
// still counts as at rest.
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
