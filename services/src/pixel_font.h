#pragma once
// A 5 x 7 bitmap font drawn as colour quads, so the overlays need no font file. It has the
// capital letters (small ones are drawn as capitals), digits, space and . , : ; - _ / ( ) ! ? ' # + = ~ *
// Unknown characters draw as a hollow box.

#include <string_view>

#include "engine/canvas.h"
#include "engine/types.h"

namespace services::detail {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// Width of `text` in design units when each font pixel is `pixel` units (one pixel of space
// between characters).
float textWidth(std::string_view text, float pixel);
// Draws `text` with its lower-left corner at `origin`.
void drawText(engine::Canvas& canvas, std::string_view text, engine::Vec2 origin, float pixel, engine::Color4B color);
// The same, centred on `centre`.
void drawTextCentred(engine::Canvas& canvas, std::string_view text, engine::Vec2 centre, float pixel,
                     engine::Color4B color);
// Whether the font has a glyph of its own for `c` (after folding small letters).
bool hasGlyph(char c);

// Plain fills.
void fillRect(engine::Canvas& canvas, const engine::Rect& rect, engine::Color4B color);
// A frame of `thickness` inside `rect`.
void strokeRect(engine::Canvas& canvas, const engine::Rect& rect, float thickness, engine::Color4B color);

}  // namespace services::detail
