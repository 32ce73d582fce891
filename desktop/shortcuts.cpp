/*
 * Maps SDL key codes and a gamepad's state onto the shell's own keys and controls. Both functions
 * keep no state: the result depends on the argument alone, so padControls needs the whole pad
 * state on each call.
 */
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
        // Unlisted keys still give a key, Other, so callers always get a valid value.
        default:
            return shell::Key::Other;
    }
}

shell::ControlSet padControls(const PadState& pad) {
    using shell::Control;
    shell::ControlSet held;
    // Both comparisons are strict: a trigger at 8000 does not hold the pedal, at 8001 it does. A
    // stick pushed left is negative and never counts.
    held[shell::indexOf(Control::Pedal)] = pad.rightTrigger > kTriggerThreshold || pad.leftX > kStickDeadZone;
    held[shell::indexOf(Control::Jump)] = pad.a;
    held[shell::indexOf(Control::Duck)] = pad.leftY > kStickDeadZone || pad.b;  // SDL's y axis points down
    held[shell::indexOf(Control::Bridge)] = pad.x;
    return held;
}

}  // namespace desktop
