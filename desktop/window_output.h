#pragma once
// What puts the game's frames in the window (--renderer). Two outputs:
// - software (the default): the engine's software renderer draws the screen on the CPU into a
//   picture of the screen's size, which is copied into the window's own surface (shared memory
//   with the X server, no GPU, no GL) and shown. A frame that draws the very quads of the one
//   before is neither drawn nor shown again, so a still screen costs next to nothing.
// - sdl: an SDL renderer draws the quads (SdlCanvas), on the GPU where the machine has one,
//   with vsync where the driver offers it. It too shows nothing new for an unchanged frame.
// Either way the screen (the view's frame size) lies at the top left of the window's pixels and
// the rest of the window is black; the window run makes the screen the whole window, whose
// margins the game fills with its world.

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/canvas.h"
#include "engine/texture.h"
#include "engine/view.h"
#include "screen_area.h"
#include "screen_output.h"

namespace desktop {

// show() tells a frame whose quads were the last frame's, while the window still shows that
// one, and shows nothing new for it.
class WindowOutput : public shell::ScreenOutput {
public:
    // The window's drawable size in pixels.
    virtual void outputSize(int& width, int& height) = 0;
    // The screen drawn into a width x height picture (opaque), with `view` set to that size.
    virtual engine::Image picture(const engine::GLView& view, int width, int height, const DrawScreen& drawScreen) = 0;
    // Whether show() waits for the display's refresh (so the loop need not sleep).
    virtual bool vsync() const = 0;
    // For --log: what draws and how it reaches the screen.
    virtual std::string describe() const = 0;

protected:
    // Where show() draws the screen in the output's pixels.
    static PixelRect screenOf(const engine::GLView& view);
};

// Throw std::runtime_error when the window cannot be drawn in that way. The window is not
// owned and must outlive the output.
std::unique_ptr<WindowOutput> openSoftwareOutput(SDL_Window* window);
std::unique_ptr<WindowOutput> openRendererOutput(SDL_Window* window);

// Copies `picture` (RGBA) into `surface` with its top left corner at (x, y), converted to the
// surface's pixel format, opaque; the part that falls outside the surface is left out and
// the surface's other pixels are untouched. The surface must be locked if it needs locking.
void copyToSurface(const engine::Image& picture, SDL_Surface* surface, int x, int y);
// The same for rows [firstRow, endRow) of a picture `width` pixels wide: `rows` is the first
// pixel of row firstRow, `stride` bytes a row.
void copyRowsToSurface(const uint8_t* rows, size_t stride, int width, int firstRow, int endRow, SDL_Surface* surface,
                       int x, int y);

}  // namespace desktop
