#pragma once
// Pausing in the window. P or a gamepad's Start pauses, and so does a lost window focus: the
// activity goes to the background as when the window is minimised (the frame loop stops, the
// music pauses), but the window still shows the last frame under a "Paused - press P" notice.
// Any key, click, finger or gamepad button resumes; the press that resumes never reaches the
// game, nor does its release. A minimised window stays in the background until it is
// restored, and a paused one stays paused after that until the player resumes it.

#include <SDL.h>

#include <set>

#include "activity.h"
#include "engine/canvas.h"

namespace desktop {

class PauseControl {
public:
    explicit PauseControl(shell::Activity& activity) : activity_(activity) {}

    // Looks at a window or input event first; true when pausing or resuming used it up.
    bool handle(const SDL_Event& event);
    bool paused() const { return paused_; }
    bool minimized() const { return minimized_; }
    // The notice shows while paused with the window on screen.
    bool showsNotice() const { return paused_ && !minimized_; }

    void pause();
    void resume();

private:
    shell::Activity& activity_;
    bool paused_ = false;
    bool minimized_ = false;
    // Releases that belong to the press that resumed.
    std::set<SDL_Keycode> keyUps_;
    std::set<SDL_FingerID> fingers_;
    bool mouseUp_ = false;
};

// The notice over the frame: the screen dimmed and "Paused - press P" in its middle.
void drawPauseNotice(engine::Canvas& canvas);

}  // namespace desktop
