#pragma once
// The screen, drawn one way on every platform, and where its frames go.
//
// What shows: the running scene (with a fade's veil), the services' overlays over it (ads,
// notices, the Play Games screens) and, while the player has paused, the pause notice over
// all (drawScreen).
//
// Where it goes: a ScreenOutput. The window (software or SDL renderer), the page and headless
// runs each have one. An output keeps a canvas of the engine's canvas interface (the software
// renderer's picture, an SDL renderer, a GPU canvas), has the frame drawn into it and presents
// it as its platform does: onto the window, to the page's canvas element, into a PNG file.

#include <functional>

#include "engine/canvas.h"
#include "engine/view.h"

namespace shell {

// Draws the screen as it is now into `canvas`; `pauseNotice`: the game is paused on screen.
void drawScreen(engine::Canvas& canvas, bool pauseNotice);

class ScreenOutput {
public:
    using DrawScreen = std::function<void(engine::Canvas&)>;
    virtual ~ScreenOutput() = default;

    // Draws a frame: `draw` draws into a canvas that shows `view`'s visible design area over
    // the view's frame size in pixels; the output then presents it. Returns whether something
    // new shows: false when the frame is the one already shown.
    virtual bool show(const engine::GLView& view, const DrawScreen& draw) = 0;
    // What was shown is gone (a window exposed or resized): the next show() presents its
    // frame even when it is the last one again.
    virtual void invalidate() {}
};

}  // namespace shell
