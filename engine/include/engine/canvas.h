#pragma once
// What a drawing backend offers the scene graph: textured, tinted quads with a blend mode.
// The software renderer (headless screenshots) and the SDL2 renderer (the window) implement it.

#include <cstddef>

#include "engine/texture.h"
#include "engine/types.h"

namespace engine {

enum class BlendFactor {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    DstColor,
    OneMinusDstColor,
};

struct BlendFunc {
    BlendFactor src = BlendFactor::SrcAlpha;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    bool operator==(const BlendFunc&) const = default;
    static const BlendFunc ALPHA;     // the normal "over"
    static const BlendFunc ADDITIVE;  // src alpha, one
};
inline constexpr BlendFunc BlendFunc::ALPHA{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ADDITIVE{BlendFactor::SrcAlpha, BlendFactor::One};

// Corners in design units (world space), in the order bottom-left, bottom-right, top-left,
// top-right; uv in texture pixels (origin top left of the texture, y down).
struct Quad {
    Vec2 pos[4];
    Vec2 uv[4];
    Color4B color;  // tint (multiplied) and opacity
};

class Canvas {
public:
    virtual ~Canvas() = default;
    // texture null: a plain colour fill.
    virtual void drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendFunc blend) = 0;
    // The part of the design area that shows; nodes may skip what lies outside it.
    virtual Rect visibleArea() const = 0;
};

}  // namespace engine
