#pragma once
// Where a picture shows anything: the pictures the game stretches over the screen (backdrops,
// layers of trees and bushes) are mostly transparent texels, which cost the graphics chip as
// much to blend as any other. A picture is cut into cells; in each row of cells, the runs of
// cells holding a texel with some alpha are what needs drawing.

#include <cstdint>
#include <vector>

#include "engine/texture.h"

namespace engine::gl {

struct TexelRect {
    int u0, v0, u1, v1;  // texels [u0, u1) x [v0, v1), rows from the top
};

// Pictures smaller than this on either side are drawn whole: cutting them would save little.
constexpr int kShownCell = 32;
constexpr int kSmallestCut = 4 * kShownCell;

// The runs of cells (kShownCell texels square, the last ones of a row or column smaller) in
// which some texel's alpha is not 0, row of cells by row of cells, left to right. Every texel
// with alpha lies in one of them; they do not overlap.
std::vector<TexelRect> shownCells(const Image& image);

}  // namespace engine::gl
