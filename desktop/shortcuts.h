#pragma once
// Keyboard and gamepad shortcuts for the on-screen controls of the runner and of the result
// screen. A shortcut holds a touch of its own on the control's position, so the game sees only
// touches, as on a phone.
//
//   control   key                 gamepad                         touch id  point
//   pedal     Right arrow         right trigger, left stick right   101     inside the pedal area
//   jump      Space, Up arrow     A                                 102     the jump button
//   duck      Down arrow          left stick down, B                103     the duck button
//   bridge    Enter               X                                 104     the bridge button
//   home      H                   -                                 105     the result screen's home button
//   rate      R                   -                                 106     the result screen's rate button
//   back key  Escape, Backspace   Back (Select)                 key code 6   (on the result screen: play again)
//
// The touches go wherever the game is: no other screen has a button under the result
// screen's home and rate points, so H and R elsewhere are a tap on an empty spot (which
// starts a run's intro, as any tap does). Play again keeps the back key: Enter and Space
// already hold the bridge and jump buttons, at points far from the play-again button.
//
// The points are the game's own control positions, so a shortcut presses the real control:
// a disabled button lets the touch through to the scene, as it does a finger's. The ids stay
// clear of the mouse (touch 0) and of fingers (1 upwards, a few at most).

#include <SDL.h>

#include <iterator>
#include <optional>

#include "Gameplay.h"
#include "engine/types.h"
#include "resultscreen.h"

namespace desktop {

struct Control {
    int touchId;
    engine::Vec2 point;  // design units
};

// The pedal is an area, not a button: any point inside holds it; this is its middle.
inline constexpr Control kPedalControl{101, {Gameplay::kPedalArea.getMidX(), Gameplay::kPedalArea.getMidY()}};
inline constexpr Control kJumpControl{102, Gameplay::kJumpButtonPosition};
inline constexpr Control kDuckControl{103, Gameplay::kDownButtonPosition};
inline constexpr Control kBridgeControl{104, Gameplay::kBridgeButtonTouchPoint};
inline constexpr Control kHomeControl{105, resultscreen::kHomeButtonPosition};
inline constexpr Control kRateControl{106, resultscreen::kRateButtonPosition};
inline constexpr Control kControls[] = {kPedalControl,  kJumpControl, kDuckControl,
                                        kBridgeControl, kHomeControl, kRateControl};
inline constexpr int kControlCount = static_cast<int>(std::size(kControls));

// Index into kControls of the control a key holds, if any (Enter with Alt held is the full
// screen switch, not the bridge).
std::optional<int> controlForKey(SDL_Keycode key, Uint16 modifiers);
bool isBackKey(SDL_Keycode key);

// Sticks and triggers: SDL's -32768..32767 axes; below the dead zone a stick is at rest.
inline constexpr int kStickDeadZone = 12000;
inline constexpr int kTriggerThreshold = 8000;

// The controls a gamepad holds, from its axes and buttons.
struct PadState {
    int leftX = 0, leftY = 0, rightTrigger = 0;
    bool a = false, b = false, x = false;
};
bool padHolds(const PadState& pad, int control);

}  // namespace desktop
