/*
 * Rebuilds the whole set of held controls from the key and pad maps after a change, then sends the
 * feed one touch event for each control that differs from `held_`.
 */
#include "held_controls.h"

namespace shell {

void HeldControls::keyDown(long long key, Control control) {
    keys_[key] = control;
    update();
}

void HeldControls::keyUp(long long key) {
    // A key that held no control leaves the set as it was, so nothing is recomputed.
    if (keys_.erase(key)) update();
}

void HeldControls::padHolds(long long pad, ControlSet controls) {
    if (controls.none())
        pads_.erase(pad);
    else
        pads_[pad] = controls;
    update();
}

void HeldControls::update() {
    ControlSet now;
    for (const auto& [key, control] : keys_) now.set(indexOf(control));
    for (const auto& [pad, controls] : pads_) now |= controls;
    for (Control control : kAllControls) {
        const size_t i = indexOf(control);
        // Key repeats and second holders stop here.
        if (now[i] == held_[i]) continue;
        held_[i] = now[i];
        const ControlTouch touch = touchOf(control);
        engine::InputEvent e;
        e.kind = now[i] ? engine::InputEvent::Kind::Down : engine::InputEvent::Kind::Up;
        e.id = touch.touchId;
        e.position = touch.point;
        feed_.live(e);
    }
}

}  // namespace shell
