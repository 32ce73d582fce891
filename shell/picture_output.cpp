/*
 * Renders each frame into a canvas kept between calls, clearing it to black before drawing and
 * forcing it opaque after.
 */
#include "picture_output.h"

namespace shell {

bool PictureOutput::show(const engine::GLView& view, const DrawScreen& draw) {
    const engine::Size frame = view.getFrameSize();
    const int width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
    const engine::Vec2 origin = view.getVisibleOrigin();
    const engine::Size visible = view.getVisibleSize();
    const engine::Rect area{origin.x, origin.y, visible.width, visible.height};
    // Only a new pixel size replaces the canvas, and the textures learned with it; a changed
    // visible area is just set.
    if (canvas_.width() != width || canvas_.height() != height) canvas_ = engine::SoftwareCanvas(width, height, area);
    canvas_.setVisibleArea(area);
    canvas_.beginFrame({0, 0, 0, 255});
    draw(canvas_);
    canvas_.forceOpaque();
    return true;
}

}  // namespace shell
