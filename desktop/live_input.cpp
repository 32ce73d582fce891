/*
 * Turns SDL events into touches and back-key events and queues them on the feed. handle sorts each
 * event by type: mouse and finger positions go through toDesign_ and out by touch, while shortcut
 * keys and gamepad states go to controls_, which is built on the same feed. Mouse positions are
 * divided by the window size, so setWindowSize has to follow the window for clicks to land where
 * the player sees them.
 */
#include "live_input.h"

#include <optional>

#include "engine/events.h"

namespace desktop {

using Kind = engine::InputEvent::Kind;

LiveInput::LiveInput(shell::InputFeed& feed, std::function<engine::Vec2(float, float)> toDesign)
    : feed_(feed), toDesign_(std::move(toDesign)), controls_(feed) {}

LiveInput::~LiveInput() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void LiveInput::setWindowSize(int width, int height) {
    // handle divides mouse positions by these, so a size of 0 becomes 1 to rule out a division by
    // zero.
    windowWidth_ = width > 0 ? width : 1;
    windowHeight_ = height > 0 ? height : 1;
}

void LiveInput::touch(Kind kind, int id, engine::Vec2 design) {
    engine::InputEvent e;
    e.kind = kind;
    e.id = id;
    e.position = design;
    feed_.live(e);
}

void LiveInput::key(int code) {
    engine::InputEvent e;
    e.kind = Kind::Key;
    e.keyCode = code;
    feed_.live(e);
}

// True means the event was taken as input, even when it is then dropped; false covers unlisted
// types and keys with no control.
bool LiveInput::handle(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports touches as mouse events; the finger events carry them.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return true;
            const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            // A repeated press, or a release with no press before it, is dropped, so the mouse's
            // touch alternates down and up.
            if (down == mouseDown_) return true;
            mouseDown_ = down;
            // In a window 1280 wide, x = 320 gives the fraction 0.25.
            touch(down ? Kind::Down : Kind::Up, 0,
                  toDesign_(static_cast<float>(ev.button.x) / windowWidth_,
                            static_cast<float>(ev.button.y) / windowHeight_));
            return true;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return true;
            touch(Kind::Move, 0,
                  toDesign_(static_cast<float>(ev.motion.x) / windowWidth_,
                            static_cast<float>(ev.motion.y) / windowHeight_));
            return true;
        case SDL_FINGERDOWN:
            touch(Kind::Down, fingers_.down(ev.tfinger.fingerId), toDesign_(ev.tfinger.x, ev.tfinger.y));
            return true;
        case SDL_FINGERMOTION:
            // A negative id means the finger has no touch to move, and its event is dropped.
            if (const int id = fingers_.of(ev.tfinger.fingerId); id >= 0)
                touch(Kind::Move, id, toDesign_(ev.tfinger.x, ev.tfinger.y));
            return true;
        case SDL_FINGERUP:
            if (const int id = fingers_.up(ev.tfinger.fingerId); id >= 0)
                touch(Kind::Up, id, toDesign_(ev.tfinger.x, ev.tfinger.y));
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode sym = ev.key.keysym.sym;
            const bool down = ev.type == SDL_KEYDOWN;
            const shell::Key tableKey = keyFromSdl(sym);
            if (shell::isBackKey(tableKey)) {
                if (!down) key(static_cast<int>(engine::KeyCode::KEY_BACK));
                return true;
            }
            const std::optional<shell::Control> control =
                shell::controlForKey(tableKey, (ev.key.keysym.mod & KMOD_ALT) != 0);
            if (down && control) controls_.keyDown(sym, *control);
            // Letting go ends the key's hold, also with Alt held (Enter pressed before Alt).
            if (!down) controls_.keyUp(sym);
            return control.has_value();
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here which is a device index, but in the other pad events it is an instance id,
            // hence the lookup of the id that keys pads_.
            if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                // SDL counts the opens of a pad, so a second open is closed at once and pads_
                // holds one open for each id.
                if (pads_.count(id))
                    SDL_GameControllerClose(pad);
                else
                    pads_[id] = pad;
            }
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(ev.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            padStates_.erase(ev.cdevice.which);
            // Reports the pad as holding nothing, so a control held at the moment of unplugging is
            // not left held.
            controls_.padHolds(ev.cdevice.which, {});
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            // Each event carries one change, so the pad's whole state is kept and its controls are
            // worked out anew: moving the stick does not forget a held A button.
            PadState& pad = padStates_[ev.caxis.which];
            if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                pad.leftX = ev.caxis.value;
            else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                pad.leftY = ev.caxis.value;
            else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                pad.rightTrigger = ev.caxis.value;
            controls_.padHolds(ev.caxis.which, padControls(pad));
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
            PadState& pad = padStates_[ev.cbutton.which];
            switch (ev.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    pad.a = down;
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    pad.b = down;
                    break;
                case SDL_CONTROLLER_BUTTON_X:
                    pad.x = down;
                    break;
                case SDL_CONTROLLER_BUTTON_BACK:
                    // Goes straight to the feed as one key event and leaves the pad's held
                    // controls as they are.
                    if (!down) key(static_cast<int>(engine::KeyCode::KEY_BACK));
                    return true;
                default:
                    return true;
            }
            controls_.padHolds(ev.cbutton.which, padControls(pad));
            return true;
        }
        default:
            return false;
    }
}

}  // namespace desktop
