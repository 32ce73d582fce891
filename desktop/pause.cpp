/*
 * Looks at SDL events ahead of the game and decides which of them pausing uses up. Two separate
 * flags, paused and minimised, govern one activity: setting either sends it to the background, and
 * it comes back only when both are clear. A key, finger or mouse press that resumes is remembered
 * until its release, so the game does not see half of it. The notice is drawn separately, over
 * whatever the canvas already holds.
 */
#include "pause.h"

#include <exception>
#include <memory>

#include "engine/label.h"

namespace desktop {

void PauseControl::pause() {
    // P followed by a lost focus ends here, so the second cause changes nothing.
    if (paused_) return;
    paused_ = true;
    activity_.enterBackground();
}

void PauseControl::resume() {
    if (!paused_) return;
    paused_ = false;
    // While minimised only the flag is cleared; the RESTORED event then brings the activity back.
    if (!minimized_) activity_.enterForeground();
}

bool PauseControl::handle(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                // Regaining the focus has no case of its own, so the game stays paused until the
                // player acts.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    pause();
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized_ = true;
                    activity_.enterBackground();
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                    // SDL also sends RESTORED when a maximised window returns to its normal size;
                    // that must not wake anything.
                    if (!minimized_) return false;
                    minimized_ = false;
                    if (!paused_) activity_.enterForeground();
                    return true;
                default:
                    return false;
            }
        case SDL_KEYDOWN:
            // A held key repeats its key-down, and without this line holding P would pause and
            // resume in turn.
            if (ev.key.repeat) return paused_;
            // Tested before P below, so that P resumes too when the game is paused.
            if (paused_) {
                keyUps_.insert(ev.key.keysym.sym);
                resume();
                return true;
            }
            if (ev.key.keysym.sym == SDLK_p || ev.key.keysym.sym == SDLK_PAUSE) {
                // The release of the pausing key is used up as well, although it arrives while
                // paused.
                keyUps_.insert(ev.key.keysym.sym);
                pause();
                return true;
            }
            return false;
        case SDL_KEYUP:
            // erase returns 1 for a remembered key and 0 for any other, so a release is used up
            // just once.
            return keyUps_.erase(ev.key.keysym.sym) > 0;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under this id. The finger cases deal with
            // them, and counting both would handle one touch twice.
            if (!paused_ || ev.button.which == SDL_TOUCH_MOUSEID) return false;
            mouseUp_ = true;
            resume();
            return true;
        case SDL_MOUSEBUTTONUP:
            if (!mouseUp_ || ev.button.which == SDL_TOUCH_MOUSEID) return false;
            mouseUp_ = false;
            return true;
        case SDL_MOUSEMOTION:
            // Dragging with the click that resumed stays hidden until its button is let go.
            return mouseUp_ && ev.motion.which != SDL_TOUCH_MOUSEID;
        case SDL_FINGERDOWN:
            if (!paused_) return false;
            fingers_.insert(ev.tfinger.fingerId);
            resume();
            return true;
        case SDL_FINGERMOTION:
            return fingers_.count(ev.tfinger.fingerId) > 0;
        case SDL_FINGERUP:
            return fingers_.erase(ev.tfinger.fingerId) > 0;
        case SDL_CONTROLLERBUTTONDOWN:
            if (paused_) {
                resume();
                return true;
            }
            if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
                pause();
                return true;
            }
            return false;
        default:
            return false;
    }
}

void drawPauseNotice(engine::Canvas& canvas) {
    // Kept for the whole program: no frames run while paused, so nothing else holds it.
    static std::shared_ptr<engine::Node> label = []() -> std::shared_ptr<engine::Node> {
        // Runs once, at the first notice drawn. A null result is kept too, so a missing font is
        // not tried again at each draw.
        try {
            engine::Label* l = engine::Label::createWithTTF("Paused - press P", "arial.ttf", 56);
            if (l) return l->shared_from_this();
        } catch (const std::exception&) {
            // Without the font the dimmed screen alone says it.
        }
        return nullptr;
    }();
    const engine::Rect area = canvas.visibleArea();
    // Black at alpha 160 of 255 lets about 37 % of the frame show through. It is drawn before the
    // label, which therefore stays bright.
    const engine::Quad veil = engine::rectQuad(engine::Affine{}, area, {}, {0, 0, 0, 160});
    canvas.drawQuads(nullptr, &veil, 1, engine::BlendFunc::ALPHA);
    if (!label) return;
    label->setPosition(area.getMidX(), area.getMidY());
    label->visit(canvas, engine::Affine{});
}

}  // namespace desktop
