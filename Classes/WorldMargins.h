#pragma once
// The world past the design area's edges. The view shows the whole 1280 x 720 design area on
// every screen shape and leaves margins on a wider or taller screen; these helpers let the
// screens draw on into them: a picture's outermost texel lines stretched outward (a sky, a
// veil, soil under the ground), and the jungle's rows laid on beside a screen's backdrop.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sprite.h"

namespace margins {

// How far the world goes on past each edge of the design area, in design units: further
// than any screen shows (a 20:9 phone held upright shows 1062 units above and below).
constexpr float kReach = 1600;

// kNoCorners keeps a top or bottom edge to the picture's own width; kPlain makes a top or
// bottom edge show its first texel all along (a sky whose sun reaches the top row).
enum Edge : unsigned {
    kLeft = 1,
    kRight = 2,
    kTop = 4,
    kBottom = 8,
    kAllEdges = 15,
    kNoCorners = 16,
    kPlain = 32,
};

// Starts on the pictures that only the margins show: decoded behind the first frames when
// the screen has margins; when it has none (16:9), read only if a margin ever shows them (a
// window made wider). Before the sprites that show them are made.
void prefetch(const std::vector<std::string>& pictures);

// Children of `picture` (a sprite showing a whole picture) that draw its outermost texel
// column or row on each chosen edge stretched kReach units outward, in the sprite's own
// space; a top or bottom edge takes the corner texels on as far out to the sides. They show
// the sprite's colour and opacity as they are now. Frames cut from a sheet get none.
void stretch_edges(engine::Sprite* picture, unsigned edges);

// A child of `parent` showing `pictureFile` with its bottom-left corner at `corner` of the
// parent's space, under the parent's other children at the same z.
engine::Sprite* add_beside(engine::Node* parent, const char* pictureFile, engine::Vec2 corner, int z = -1);

// The margins of a screen whose backdrop `screen` (a full-design-area picture made of the
// jungle's rows, as the art draws the splash, the home menu and the result screen) shows the
// rows `rows` (back to front, each repeating every 1280 units) and a flat strip of ground
// `groundHeight` units tall along its bottom: the rows go on left and right, `leftNear` and
// `rightNear` standing in for the last row where the near jungle goes on with its
// neighbouring windows (null: the last row itself); the first row's edges (the sky) on every
// side behind them, the ground strip and the soil under it from the backdrop's own edges.
// A roof picture (null: none) repeats along the top edge above the rows, bottom edge on it;
// a veil picture (null: none) darkens the margins' rows, sky and roof as the backdrop's own
// veil darkens its copy of them, at `veilOpacity`.
struct Backdrop {
    const char* const* rows;
    int rowCount;
    const char* leftNear;
    const char* rightNear;
    float groundHeight;
    const char* roof = nullptr;
    const char* veil = nullptr;
    uint8_t veilOpacity = 255;
};
void extend_backdrop(engine::Sprite* screen, const Backdrop& backdrop);

}  // namespace margins
