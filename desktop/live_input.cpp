#include "live_input.h"

#include "engine/events.h"

namespace desktop {

using Kind = engine::InputEvent::Kind;

LiveInput::LiveInput(shell::InputFeed& feed, std::function<engine::Vec2(float, float)> toDesign)
    : feed_(feed), toDesign_(std::move(toDesign)) {}

LiveInput::~LiveInput() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void LiveInput::setWindowSize(int width, int height) {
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

int LiveInput::fingerId(SDL_FingerID finger, bool allocate) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    // The smallest id from 1 that no finger down now has.
    int id = 1;
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto& [f, used] : fingers_)
            if (used == id) {
                taken = true;
                ++id;
                break;
            }
    }
    fingers_[finger] = id;
    return id;
}

void LiveInput::updateControls() {
    for (int c = 0; c < kControlCount; ++c) {
        bool now = !keysHeld_[c].empty();
        for (const auto& [id, pad] : padStates_) now = now || padHolds(pad, c);
        if (now == held_[c]) continue;
        held_[c] = now;
        touch(now ? Kind::Down : Kind::Up, kControls[c].touchId, kControls[c].point);
    }
}

bool LiveInput::handle(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports touches as mouse events; the finger events carry them.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return true;
            const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            if (down == mouseDown_) return true;
            mouseDown_ = down;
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
        case SDL_FINGERDOWN: {
            const int id = fingerId(ev.tfinger.fingerId, true);
            touch(Kind::Down, id, toDesign_(ev.tfinger.x, ev.tfinger.y));
            return true;
        }
        case SDL_FINGERMOTION: {
            const int id = fingerId(ev.tfinger.fingerId, false);
            if (id >= 0) touch(Kind::Move, id, toDesign_(ev.tfinger.x, ev.tfinger.y));
            return true;
        }
        case SDL_FINGERUP: {
            const int id = fingerId(ev.tfinger.fingerId, false);
            if (id < 0) return true;
            fingers_.erase(ev.tfinger.fingerId);
            touch(Kind::Up, id, toDesign_(ev.tfinger.x, ev.tfinger.y));
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode sym = ev.key.keysym.sym;
            const bool down = ev.type == SDL_KEYDOWN;
            if (isBackKey(sym)) {
                if (!down) key(static_cast<int>(engine::KeyCode::KEY_BACK));
                return true;
            }
            if (auto c = controlForKey(sym, ev.key.keysym.mod)) {
                if (down)
                    keysHeld_[*c].insert(sym);
                else
                    keysHeld_[*c].erase(sym);
                updateControls();
                return true;
            }
            // A key let go of with Alt held (Alt+Enter) still ends its hold.
            if (!down && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
                keysHeld_[3].erase(sym);
                updateControls();
            }
            return false;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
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
            updateControls();
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            PadState& pad = padStates_[ev.caxis.which];
            if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                pad.leftX = ev.caxis.value;
            else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                pad.leftY = ev.caxis.value;
            else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                pad.rightTrigger = ev.caxis.value;
            updateControls();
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
                    if (!down) key(static_cast<int>(engine::KeyCode::KEY_BACK));
                    return true;
                default:
                    return true;
            }
            updateControls();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace desktop
