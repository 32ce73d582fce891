#pragma once
// The view: the window's frame size in pixels and the design resolution with its policy.
// fitView() is the one place that works out how a design area sits in a screen; the desktop
// window, headless screenshots and the browser canvas all place the game through it.

#include <string>

#include "engine/types.h"

namespace engine {

enum class ResolutionPolicy {
    // Scale the design area uniformly by the larger of the width and height ratios so that it
    // covers the window; the overflow is cut off.
    NO_BORDER,
    // Scale by the smaller ratio; bands where the window is wider or taller.
    SHOW_ALL,
    // Scale by the smaller ratio so that the whole design area shows, centred; the margins a
    // screen of another shape leaves are part of the visible area, at design coordinates
    // outside 0..width and 0..height, for the game to draw its world into.
    FIT_AND_EXTEND,
};

// How a design area sits in a screen.
struct ViewFit {
    float scale = 1;  // screen pixels per design unit
    Vec2 offset;      // screen pixels (top left, y down) of the design area's top-left corner;
                      // negative where the design area is cut off
    Rect visible;     // the part of the design space that shows, in design units
};

// The fit of a `design` area (design units) in a screen of `frame` pixels under `policy`.
// A degenerate size on either side gives scale 1 and the design area as the visible part.
ViewFit fitView(Size design, Size frame, ResolutionPolicy policy);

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
    float getScale() const { return fit_.scale; }
    // The part of the design space that shows, in design units: inside the design area under
    // NO_BORDER, the design area under SHOW_ALL, the design area and the margins around it
    // under FIT_AND_EXTEND (origin negative where there is a margin on the left or below).
    Size getVisibleSize() const { return fit_.visible.size; }
    Vec2 getVisibleOrigin() const { return fit_.visible.origin; }
    Rect getVisibleRect() const { return fit_.visible; }
    // Window pixels (origin top left, y down) to design units (origin bottom left, y up).
    Vec2 windowToDesign(Vec2 pixel) const;
    Vec2 designToWindow(Vec2 design) const;

private:
    void recompute();
    std::string title_;
    Size frame_{1280, 720};
    Size design_{1280, 720};
    ResolutionPolicy policy_ = ResolutionPolicy::NO_BORDER;
    ViewFit fit_{1, {}, {0, 0, 1280, 720}};
};

}  // namespace engine
