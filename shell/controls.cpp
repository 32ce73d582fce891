/*
 * Maps keys to game controls without keeping state; a key with no control gives nullopt, as the
 * back keys do, which isBackKey recognises separately.
 */
#include "controls.h"

namespace shell {

std::optional<Control> controlForKey(Key key, bool altHeld) {
    switch (key) {
        case Key::Right:
            return Control::Pedal;
        case Key::Space:
        case Key::Up:
            return Control::Jump;
        case Key::Down:
            return Control::Duck;
        case Key::Enter:
            // Alt+Enter gives no control, so that combination never triggers Bridge.
            if (altHeld) return std::nullopt;
            return Control::Bridge;
        case Key::H:
            return Control::Home;
        case Key::R:
            return Control::Rate;
        default:
            return std::nullopt;
    }
}

bool isBackKey(Key key) {
    return key == Key::Escape || key == Key::Backspace || key == Key::Back;
}

}  // namespace shell
