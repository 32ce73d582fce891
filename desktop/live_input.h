#pragma once
// The window's input as the game gets it: the left mouse button is touch 0, each SDL finger a
// touch of its own (shell/finger_ids.h), Escape, Backspace and the Android back key the back key
// (code 6, on release), and the shortcuts of shortcuts.h touches on the controls. Like every
// touch, they meet the services' overlays first (the director's touch filter).

#include <SDL.h>

#include <functional>
#include <map>

#include "engine/types.h"
#include "finger_ids.h"
#include "held_controls.h"
#include "input_feed.h"
#include "shortcuts.h"

namespace desktop {

class LiveInput {
public:
    // toDesign maps a point of the window in fractions of its size (0..1, origin top left)
    // to design units.
    LiveInput(shell::InputFeed& feed, std::function<engine::Vec2(float fx, float fy)> toDesign);
    ~LiveInput();
    LiveInput(const LiveInput&) = delete;
    LiveInput& operator=(const LiveInput&) = delete;

    // The window's size in window coordinates (mouse events come in those).
    void setWindowSize(int width, int height);
    // Handles an input event; returns false for events that are not input.
    bool handle(const SDL_Event& event);

private:
    void touch(engine::InputEvent::Kind kind, int id, engine::Vec2 design);
    void key(int code);

    shell::InputFeed& feed_;
    std::function<engine::Vec2(float, float)> toDesign_;
    int windowWidth_ = 1280, windowHeight_ = 720;
    bool mouseDown_ = false;
    shell::FingerIds fingers_;
    shell::HeldControls controls_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::map<SDL_JoystickID, PadState> padStates_;
};

}  // namespace desktop
