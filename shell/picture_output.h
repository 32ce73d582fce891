#pragma once
// The screen drawn by the engine's software renderer into a picture in memory: headless runs
// write it into their screenshots, the page copies it to its canvas element. Drawn the way a
// window shows it: cleared to opaque black first, every pixel opaque.

#include "engine/software_canvas.h"
#include "screen_output.h"

namespace shell {

class PictureOutput : public ScreenOutput {
public:
    // Always true: the picture is drawn anew.
    bool show(const engine::GLView& view, const DrawScreen& draw) override;
    // The last frame shown, the view's frame size, RGBA rows from the top; valid until the
    // next show(). Empty before the first.
    const engine::Image& picture() const { return canvas_.image(); }

private:
    // Kept from frame to frame: it learns what each texture holds once.
    engine::SoftwareCanvas canvas_{0, 0};
};

}  // namespace shell
