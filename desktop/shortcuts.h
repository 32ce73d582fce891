#pragma once
// The desktop's keys and gamepads on the key table of shell/controls.h: SDL's key codes turned
// into the table's keys, and a gamepad's sticks, triggers and buttons holding the same controls.
//
//   control   gamepad
//   pedal     right trigger, left stick right
//   jump      A
//   duck      left stick down, B
//   bridge    X
//   back key  Back (Select)

#include <SDL.h>

#include "held_controls.h"

namespace desktop {

shell::Key keyFromSdl(SDL_Keycode key);

// Sticks and triggers: SDL's -32768..32767 axes; below the dead zone a stick is at rest.
inline constexpr int kStickDeadZone = 12000;
inline constexpr int kTriggerThreshold = 8000;

// The controls a gamepad holds, from its axes and buttons.
struct PadState {
    int leftX = 0, leftY = 0, rightTrigger = 0;
    bool a = false, b = false, x = false;
};
shell::ControlSet padControls(const PadState& pad);

}  // namespace desktop
