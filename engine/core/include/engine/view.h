#pragma once
// The view: the window's frame size in pixels and the design resolution with its policy.

#include <string>

#include "engine/types.h"

namespace engine {

enum class ResolutionPolicy {
    // Scale the design area uniformly by the larger of the width and height ratios so that it
    // covers the window; the overflow is cut off.
    NO_BORDER,
    // Scale by the smaller ratio; bands where the window is wider or taller.
    SHOW_ALL,
};

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class GLView {
public:
    static GLView* create(const std::string& title);
    explicit GLView(std::string title) : title_(std::move(title)) {}
    const std::string& getTitle() const { return title_; }

    static void setGLContextAttrs(GLContextAttrs attrs);
    static GLContextAttrs getGLContextAttrs();

    // Window size in pixels.
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Pixels per design unit.
    float getScale() const { return scale_; }
    // The part of the design area that shows, in design units.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Window pixels (origin top left, y down) to design units (origin bottom left, y up).
    Vec2 windowToDesign(Vec2 pixel) const;
    Vec2 designToWindow(Vec2 design) const;

private:
    void recompute();
    std::string title_;
    Size frame_{1280, 720};
    Size design_{1280, 720};
    ResolutionPolicy policy_ = ResolutionPolicy::NO_BORDER;
    float scale_ = 1;
    Vec2 offset_;  // window pixels of the design area's bottom-left corner (may be negative)
};

}  // namespace engine
