#include "controls.h"

namespace shell {

std::optional<int> controlForKey(Key key, bool altHeld) {
    switch (key) {
        case Key::Right:
            return 0;
        case Key::Space:
        case Key::Up:
            return 1;
        case Key::Down:
            return 2;
        case Key::Enter:
            if (altHeld) return std::nullopt;
            return 3;
        case Key::H:
            return 4;
        case Key::R:
            return 5;
        default:
            return std::nullopt;
    }
}

bool isBackKey(Key key) {
    return key == Key::Escape || key == Key::Backspace || key == Key::Back;
}

}  // namespace shell
