/*
 * Maps a fixed design area onto a window of any size. fitView() works out scale, offset and
 * visible part; GLView keeps the result in fit_ and recomputes it whenever the frame, design size
 * or policy changes. Both point conversions read fit_, so they stay each other's inverse.
 */
#include "engine/view.h"

#include <algorithm>

namespace engine {

namespace {
GLContextAttrs& contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}
}  // namespace

ViewFit fitView(Size design, Size frame, ResolutionPolicy policy) {
    // NOTE: written so that NaN sizes land here too.
    if (!(design.width > 0) || !(design.height > 0) || !(frame.width > 0) || !(frame.height > 0))
        return {1, {}, {0, 0, std::max(design.width, 0.0f), std::max(design.height, 0.0f)}};
    const float sx = frame.width / design.width, sy = frame.height / design.height;
    ViewFit fit;
    // The larger ratio fills the window and crops; the smaller keeps the whole design inside.
    // Design 1000x500 in a 2000x2000 frame has ratios 2 and 4: NO_BORDER takes 4 with offset
    // (-1000, 0), the others 2 with offset (0, 500).
    fit.scale = policy == ResolutionPolicy::NO_BORDER ? std::max(sx, sy) : std::min(sx, sy);
    fit.offset = {(frame.width - design.width * fit.scale) / 2, (frame.height - design.height * fit.scale) / 2};
    // The screen in design units, centred on the design area's centre.
    const Size screen{frame.width / fit.scale, frame.height / fit.scale};
    Size shown = screen;
    switch (policy) {
        case ResolutionPolicy::NO_BORDER:
            shown = {std::min(design.width, screen.width), std::min(design.height, screen.height)};
            break;
        case ResolutionPolicy::SHOW_ALL:
            shown = design;
            break;
        case ResolutionPolicy::FIT_AND_EXTEND:
            break;
    }
    // In that example NO_BORDER shows 500x500 from (250, 0), while FIT_AND_EXTEND shows 1000x1000
    // from (0, -250), reaching past the design area.
    fit.visible = {(design.width - shown.width) / 2, (design.height - shown.height) / 2, shown.width, shown.height};
    return fit;
}

GLView* GLView::create(const std::string& title) {
    return new GLView(title);
}

void GLView::setGLContextAttrs(GLContextAttrs attrs) {
    contextAttrs() = attrs;
}
GLContextAttrs GLView::getGLContextAttrs() {
    return contextAttrs();
}

void GLView::setFrameSize(float width, float height) {
    frame_ = {width, height};
    recompute();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    design_ = {width, height};
    policy_ = policy;
    recompute();
}

void GLView::recompute() {
    fit_ = fitView(design_, frame_, policy_);
}

Vec2 GLView::windowToDesign(Vec2 pixel) const {
    // Window y runs down and design y runs up, hence the flip: with scale 2, offset (0, 500) and
    // design height 500, pixel y 500 is design y 500 and pixel y 1500 is 0.
    return {(pixel.x - fit_.offset.x) / fit_.scale, design_.height - (pixel.y - fit_.offset.y) / fit_.scale};
}

Vec2 GLView::designToWindow(Vec2 design) const {
    return {fit_.offset.x + design.x * fit_.scale, fit_.offset.y + (design_.height - design.y) * fit_.scale};
}

}  // namespace engine
