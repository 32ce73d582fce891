#pragma once
// Pausing by the player, the same on every platform: the pause key (P, a gamepad's Start) pauses,
// and so may a platform's own reason (the desktop's lost window focus); then any press of a key,
// a mouse button, a finger or a gamepad button resumes. The press that resumes never reaches the
// game, nor do its moves and its release (nor those of the press that paused). While paused the
// activity is in the background, as when the app is: no frames run, the music pauses; the
// platform keeps showing the last frame under the notice (drawPauseNotice).
//
// The game's own pause button pauses the same way (engine::Application::requestPause). A window
// minimised or a tab hidden is in the background too, until it shows again; in a run it comes
// back paused: the player finds the run where it stopped, under the notice, and resumes it
// with a press.

#include <set>
#include <utility>

#include "activity.h"
#include "engine/canvas.h"

namespace shell {

class Pause {
public:
    // What pressed: each platform's ids of keys, mouse buttons, fingers and gamepad buttons.
    enum class Source { Key, Mouse, Finger, PadButton };

    // `activity` must outlive the pause. The game's pause requests come here while it lives.
    explicit Pause(Activity& activity);
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

    // A press, before the game sees it; `pauses`: the pause key. True when pausing or resuming
    // used it up (the game must not see it).
    bool press(Source source, long long id, bool pauses);
    // A move or release of a press; true when it belongs to a press that pausing used up.
    bool move(Source source, long long id) const;
    bool release(Source source, long long id);

    void pause();
    void resume();
    // The window was minimised or restored, the tab hidden or shown.
    void setHidden(bool hidden);

    bool paused() const { return paused_; }
    bool hidden() const { return hidden_; }
    // The notice shows while paused with the game on screen.
    bool showsNotice() const { return paused_ && !hidden_; }

private:
    Activity& activity_;
    bool paused_ = false;
    bool hidden_ = false;
    std::set<std::pair<Source, long long>> used_;  // presses whose moves and release are used up
};

// The notice over the frame: the screen dimmed and "Paused - press P" in its middle.
void drawPauseNotice(engine::Canvas& canvas);

}  // namespace shell
