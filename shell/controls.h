#pragma once
// The key table: keys (and, on the desktop, gamepads) press the on-screen controls of the runner
// and of the result screen. A key holds a touch of its own on the control's position, so the
// game sees only touches, as on a phone. Each platform names its keys its own way and turns
// them into Key first; the table is the same everywhere.
//
//   control   key                 touch id  point
//   pedal     Right arrow           101     inside the pedal area
//   jump      Space, Up arrow       102     the jump button
//   duck      Down arrow            103     the duck button
//   bridge    Enter                 104     the bridge button
//   home      H                     105     the result screen's home button
//   rate      R                     106     the result screen's rate button
//   back key  Escape, Backspace, a phone's back    key code 6 (on the result screen: play again)
//   pause     P                   (no touch: pausing.h)
//
// The touches go wherever the game is: no other screen has a button under the result
// screen's home and rate points, so H and R elsewhere are a tap on an empty spot (which
// starts a run's intro, as any tap does). Play again keeps the back key: Enter and Space
// already hold the bridge and jump buttons, at points far from the play-again button.
//
// The points are the game's own control positions, so a shortcut presses the real control:
// a disabled button lets the touch through to the scene, as it does a finger's. The ids stay
// clear of the mouse (touch 0) and of fingers (1 upwards, a few at most).

#include <iterator>
#include <optional>

#include "Gameplay.h"
#include "engine/types.h"
#include "resultscreen.h"

namespace shell {

// The on-screen controls that keys (and gamepads) hold.
enum class Control { Pedal, Jump, Duck, Bridge, Home, Rate };
inline constexpr Control kAllControls[] = {Control::Pedal,  Control::Jump, Control::Duck,
                                           Control::Bridge, Control::Home, Control::Rate};
inline constexpr int kControlCount = static_cast<int>(std::size(kAllControls));

// The touch a held control keeps down.
struct ControlTouch {
    int touchId;
    engine::Vec2 point;  // design units
};

constexpr ControlTouch touchOf(Control control) {
    switch (control) {
        case Control::Pedal:  // an area, not a button: any point inside holds it; this is its middle
            return {101, {Gameplay::kPedalArea.getMidX(), Gameplay::kPedalArea.getMidY()}};
        case Control::Jump:
            return {102, Gameplay::kJumpButtonPosition};
        case Control::Duck:
            return {103, Gameplay::kDownButtonPosition};
        case Control::Bridge:
            return {104, Gameplay::kBridgeButtonTouchPoint};
        case Control::Home:
            return {105, resultscreen::kHomeButtonPosition};
        case Control::Rate:
            return {106, resultscreen::kRateButtonPosition};
    }
    return {0, {}};
}

// The keys of the table. NOTE: the page's script sends these numbers; keep them as they are.
enum class Key {
    Other = 0,
    Right = 1,
    Space = 2,
    Up = 3,
    Down = 4,
    Enter = 5,
    H = 6,
    R = 7,
    Escape = 8,
    Backspace = 9,
    Back = 10,
    P = 11
};

// The control a key holds, if any (Enter with Alt held is the full screen switch, not the
// bridge).
std::optional<Control> controlForKey(Key key, bool altHeld);
// Escape, Backspace and a phone's back key are the back key (sent when let go).
bool isBackKey(Key key);

}  // namespace shell
