#pragma once
// Pausing in the window (shell/pausing.h says what pausing does): P, the Pause key or a gamepad's
// Start pauses, and so does a lost window focus; a minimised window is hidden until restored.
// This reads SDL's events for it.

#include <SDL.h>

#include "pausing.h"

namespace desktop {

class PauseControl {
public:
    explicit PauseControl(shell::Activity& activity) : pause_(activity) {}

    // Looks at a window or input event first; true when pausing or resuming used it up.
    bool handle(const SDL_Event& event);
    bool paused() const { return pause_.paused(); }
    bool minimized() const { return pause_.hidden(); }
    bool showsNotice() const { return pause_.showsNotice(); }

    void pause() { pause_.pause(); }
    void resume() { pause_.resume(); }

private:
    shell::Pause pause_;
};

}  // namespace desktop
