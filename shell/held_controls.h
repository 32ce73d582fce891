#pragma once
// The controls that keys and gamepads hold, the same on every platform: a control is held
// while any key or pad holds it: its touch (controls.h) goes down when the first of them holds
// it and up when the last lets go, so two keys on one control (Space and Up), or a key and a
// pad, make one touch.

#include <bitset>
#include <map>

#include "controls.h"
#include "input_feed.h"

namespace shell {

using ControlSet = std::bitset<kControlCount>;

constexpr size_t indexOf(Control control) {
    return static_cast<size_t>(control);
}

class HeldControls {
public:
    // The touches go to `feed`, which must outlive this.
    explicit HeldControls(InputFeed& feed) : feed_(feed) {}

    // A key (each platform's own id for it) went down on a control / was let go of. Letting go
    // ends whatever that key holds, so a key that stopped naming a control while down (Enter
    // with Alt pressed after it) still lets go of it.
    void keyDown(long long key, Control control);
    void keyUp(long long key);
    // The controls a gamepad (the platform's id) holds now; an empty set when it is gone.
    void padHolds(long long pad, ControlSet controls);

    bool held(Control control) const { return held_[indexOf(control)]; }

private:
    void update();

    InputFeed& feed_;
    std::map<long long, Control> keys_;
    std::map<long long, ControlSet> pads_;
    ControlSet held_;
};

}  // namespace shell
