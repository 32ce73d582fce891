#pragma once
// What a drawing backend offers the scene graph: textured, tinted quads with a blend mode.
// The software renderer (headless screenshots) and the SDL2 renderer (the window) implement it.
// The scene graph only hands pictures on: a backend reads their pixels through
// engine/texture.h, which the scene graph itself never needs.

#include <cstddef>

#include "engine/types.h"

namespace engine {

class Texture;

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

// The quad over the node-space rectangle `local`, placed in the world by `toWorld`, showing the
// texture rectangle `uv` (texture pixels, y down) upright: uv's top edge along local's top.
// For a plain fill `uv` is unused.
inline Quad rectQuad(const Affine& toWorld, Rect local, Rect uv, Color4B color) {
    const float x0 = local.origin.x, y0 = local.origin.y;
    const float x1 = x0 + local.size.width, y1 = y0 + local.size.height;
    const float u0 = uv.origin.x, v0 = uv.origin.y;
    const float u1 = u0 + uv.size.width, v1 = v0 + uv.size.height;
    Quad q;
    q.pos[0] = toWorld.apply({x0, y0});
    q.pos[1] = toWorld.apply({x1, y0});
    q.pos[2] = toWorld.apply({x0, y1});
    q.pos[3] = toWorld.apply({x1, y1});
    q.uv[0] = {u0, v1};
    q.uv[1] = {u1, v1};
    q.uv[2] = {u0, v0};
    q.uv[3] = {u1, v0};
    q.color = color;
    return q;
}

class Canvas {
public:
    virtual ~Canvas() = default;
    // texture null: a plain colour fill.
    virtual void drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendFunc blend) = 0;
    // The part of the design area that shows; nodes may skip what lies outside it.
    virtual Rect visibleArea() const = 0;
};

}  // namespace engine
