/*
 * Finds the parts of an RGBA picture that show, by marking the cells of one row of cells at a
 * time, joining marked neighbours into runs and letting a run grow downwards while the next row
 * has one of the same width and place.
 */
#include "shown_cells.h"

#include <algorithm>

namespace engine::gl {

std::vector<TexelRect> shownCells(const Image& image) {
    std::vector<TexelRect> runs;
    const int w = image.width, h = image.height;
    const int columns = (w + kShownCell - 1) / kShownCell;
    std::vector<uint8_t> shown(static_cast<size_t>(columns));
    // The runs ending at the row of cells above, and those ending at this one.
    std::vector<size_t> above, here;
    for (int v0 = 0; v0 < h; v0 += kShownCell) {
        const int v1 = std::min(h, v0 + kShownCell);
        std::fill(shown.begin(), shown.end(), 0);
        for (int y = v0; y < v1; ++y) {
            const uint8_t* row = image.rgba.data() + static_cast<size_t>(y) * w * 4;
            for (int x = 0; x < w; ++x)
                if (row[x * 4 + 3] != 0) shown[static_cast<size_t>(x / kShownCell)] = 1;
        }
        for (int c = 0; c < columns;) {
            if (!shown[static_cast<size_t>(c)]) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < columns && shown[static_cast<size_t>(c)]) ++c;
            // Clipped to the picture: at w = 100 there are 4 columns, and a run to the last ends
            // at 100, not 128.
            const TexelRect run{first * kShownCell, v0, std::min(w, c * kShownCell), v1};
            // A run under one just as wide makes it taller: fewer quads to draw.
            auto same = std::find_if(above.begin(), above.end(),
                                     [&](size_t i) { return runs[i].u0 == run.u0 && runs[i].u1 == run.u1; });
            if (same != above.end()) {
                runs[*same].v1 = v1;
                here.push_back(*same);
            } else {
                // Indices are kept, not pointers, because push_back may move the runs.
                here.push_back(runs.size());
                runs.push_back(run);
            }
        }
        // Just the runs that reach this row can grow in the next, so a row without them ends their
        // growth.
        above.swap(here);
        here.clear();
    }
    return runs;
}

}  // namespace engine::gl
