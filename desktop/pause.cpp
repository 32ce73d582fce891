/*
 * Turns SDL window and input events into calls on a single shell::Pause and returns whether the
 * event was used up. Keys, mouse buttons, fingers and pad buttons go through the same press, move
 * and release calls, told apart by a Source and a code within it. A press and its release have to
 * carry the same pair, so both cases read the code from the same field of the event.
 */
#include "pause.h"

namespace desktop {

namespace {
using Source = shell::Pause::Source;
}  // namespace

bool PauseControl::handle(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    pause_.pause();
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                    pause_.setHidden(true);
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                    // SDL also reports a restore when a maximised window goes back to its normal
                    // size. With nothing hidden there is nothing to undo, and the event is left to
                    // others.
                    if (!pause_.hidden()) return false;
                    pause_.setHidden(false);
                    return true;
                default:
                    return false;
            }
        case SDL_KEYDOWN:
            // A held key sends repeated key-down events. They never reach press, so holding P
            // cannot count as pressing it again; while paused they are used up.
            if (ev.key.repeat) return pause_.paused() || pause_.move(Source::Key, ev.key.keysym.sym);
            return pause_.press(Source::Key, ev.key.keysym.sym,
                                ev.key.keysym.sym == SDLK_p || ev.key.keysym.sym == SDLK_PAUSE);
        case SDL_KEYUP:
            return pause_.release(Source::Key, ev.key.keysym.sym);
        // The mouse that a touch screen makes up is left to the finger events.
        case SDL_MOUSEBUTTONDOWN:
            return ev.button.which != SDL_TOUCH_MOUSEID && pause_.press(Source::Mouse, ev.button.button, false);
        case SDL_MOUSEBUTTONUP:
            return ev.button.which != SDL_TOUCH_MOUSEID && pause_.release(Source::Mouse, ev.button.button);
        // A motion event is not about one button, so the three are asked in turn, and the first
        // that answers true ends the search.
        case SDL_MOUSEMOTION:
            return ev.motion.which != SDL_TOUCH_MOUSEID &&
                   (pause_.move(Source::Mouse, SDL_BUTTON_LEFT) || pause_.move(Source::Mouse, SDL_BUTTON_RIGHT) ||
                    pause_.move(Source::Mouse, SDL_BUTTON_MIDDLE));
        case SDL_FINGERDOWN:
            return pause_.press(Source::Finger, ev.tfinger.fingerId, false);
        case SDL_FINGERMOTION:
            return pause_.move(Source::Finger, ev.tfinger.fingerId);
        case SDL_FINGERUP:
            return pause_.release(Source::Finger, ev.tfinger.fingerId);
        case SDL_CONTROLLERBUTTONDOWN:
            return pause_.press(Source::PadButton, ev.cbutton.button, ev.cbutton.button == SDL_CONTROLLER_BUTTON_START);
        case SDL_CONTROLLERBUTTONUP:
            return pause_.release(Source::PadButton, ev.cbutton.button);
        default:
            return false;
    }
}

}  // namespace desktop
