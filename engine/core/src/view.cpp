#include "engine/view.h"

#include <algorithm>

namespace engine {

namespace {
GLContextAttrs& contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}
}  // namespace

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
    if (design_.width <= 0 || design_.height <= 0 || frame_.width <= 0 || frame_.height <= 0) {
        scale_ = 1;
        offset_ = {};
        return;
    }
    float sx = frame_.width / design_.width, sy = frame_.height / design_.height;
    scale_ = policy_ == ResolutionPolicy::NO_BORDER ? std::max(sx, sy) : std::min(sx, sy);
    offset_ = {(frame_.width - design_.width * scale_) / 2, (frame_.height - design_.height * scale_) / 2};
}

Size GLView::getVisibleSize() const {
    if (policy_ != ResolutionPolicy::NO_BORDER) return design_;
    return {std::min(design_.width, frame_.width / scale_), std::min(design_.height, frame_.height / scale_)};
}

Vec2 GLView::getVisibleOrigin() const {
    Size v = getVisibleSize();
    return {(design_.width - v.width) / 2, (design_.height - v.height) / 2};
}

Vec2 GLView::windowToDesign(Vec2 pixel) const {
    return {(pixel.x - offset_.x) / scale_, design_.height - (pixel.y - offset_.y) / scale_};
}

Vec2 GLView::designToWindow(Vec2 design) const {
    return {offset_.x + design.x * scale_, offset_.y + (design_.height - design.y) * scale_};
}

}  // namespace engine
