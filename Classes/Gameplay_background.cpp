// The layered jungle behind the run: six rows of three tiles at the back, one row in front
// of the chunks. Each row is an endless strip of three 1280-wide tiles that wraps around.

#include "Gameplay.h"
#include "WorldMargins.h"

using namespace engine;

namespace {
struct Row {
    const char* pictures[3];
    float step;  // units per running frame, to the left
};
// Rows 1 to 6 of the back, then the front row.
constexpr Row kBackRows[6] = {
    {{"bg1.png", "bg1.png", "bg1.png"}, 0},    {{"bg2.png", "bg2.png", "bg2.png"}, 0.3f},
    {{"bg3.png", "bg3.png", "bg3.png"}, 0},    {{"bg4.png", "bg4.png", "bg4.png"}, 0.5f},
    {{"bg5.png", "bg5.png", "bg5.png"}, 0.7f}, {{"bg6.png", "bg7.png", "bg8.png"}, 0.9f},
};
constexpr Row kFrontRow = {{"bg9.png", "bg9.png", "bg9.png"}, 1.0f};
constexpr float kTileWidth = 1280;
constexpr float kDesignHeight = 720;
constexpr int kNearRow = 5;  // the near jungle, in front of the other back rows
constexpr const char* kRoof = "canopy.png";

Sprite* makeTile(Gameplay* layer, const char* picture, int index, int z) {
    Sprite* tile = Sprite::create(picture);
    tile->setAnchorPoint({0, 0});
    tile->setPosition(kTileWidth * static_cast<float>(index), 0);
    layer->addChild(tile, z);
    return tile;
}

// The copy of the row's tile before `index` (rows join in the order 1, 2, 3, 1, ...), a child
// of the tile just left of it.
Sprite* makeLeadIn(Sprite* tile, const Row& row, int index) {
    return margins::add_beside(tile, row.pictures[(index + 2) % 3], {-kTileWidth, 0});
}

// Only the row's leftmost tile shows its copy: the others' copies would lie over a tile.
void showLeadIn(Sprite* const (&tiles)[3], Sprite* const (&copies)[3]) {
    int lead = 0;
    for (int i = 1; i < 3; ++i)
        if (tiles[i]->getPositionX() < tiles[lead]->getPositionX()) lead = i;
    for (int i = 0; i < 3; ++i) copies[i]->setVisible(i == lead);
}

void moveRow(Sprite* const (&tiles)[3], float step) {
    for (Sprite* t : tiles) t->setPositionX(t->getPositionX() - step);
}

// At most one tile a frame: the first one found fully past the left edge goes behind the
// last tile of the row. Strict: a tile at exactly -1280 stays.
void wrapRow(Sprite* const (&tiles)[3]) {
    if (tiles[0]->getPositionX() < -kTileWidth) {
        tiles[0]->setPositionX(tiles[2]->getPositionX() + kTileWidth);
    } else if (tiles[1]->getPositionX() < -kTileWidth) {
        tiles[1]->setPositionX(tiles[0]->getPositionX() + kTileWidth);
    } else if (tiles[2]->getPositionX() < -kTileWidth) {
        tiles[2]->setPositionX(tiles[1]->getPositionX() + kTileWidth);
    }
}
}  // namespace

// Past the design area's edges: every row goes on to the left of its first tile; the sky
// goes on upwards and to the sides, the near jungle's undergrowth downwards, the roof of the
// jungle above the front row.
void Gameplay::bg_draw() {
    for (int row = 0; row < 6; ++row) {
        for (int i = 0; i < 3; ++i) {
            bg_tiles[row][i] = makeTile(this, kBackRows[row].pictures[i], i, 0);
            // The sky stands still: its first tile's edges are enough, and a copy before it
            // would show the sun a second time.
            if (row == 0) continue;
            bg_before[row][i] = makeLeadIn(bg_tiles[row][i], kBackRows[row], i);
            if (row == kNearRow) margins::stretch_edges(bg_tiles[row][i], margins::kBottom);
        }
        if (row != 0) showLeadIn(bg_tiles[row], bg_before[row]);
    }
    margins::stretch_edges(bg_tiles[0][0], margins::kLeft | margins::kTop | margins::kPlain);
    // The front fringe hangs from the jungle's roof, which goes on above the design area.
    for (int i = 0; i < 3; ++i) {
        front_tiles[i] = makeTile(this, kFrontRow.pictures[i], i, 3);
        front_before[i] = makeLeadIn(front_tiles[i], kFrontRow, i);
        margins::add_beside(front_tiles[i], kRoof, {0, kDesignHeight});
        margins::add_beside(front_before[i], kRoof, {0, kDesignHeight});
    }
    showLeadIn(front_tiles, front_before);
}

void Gameplay::show_row_lead_ins() {
    constexpr int kMovingRows[] = {1, 3, 4, 5};
    for (int row : kMovingRows) showLeadIn(bg_tiles[row], bg_before[row]);
    showLeadIn(front_tiles, front_before);
}

void Gameplay::scroll_background() {
    // Rows 1 and 3 stand still; the first tile of row 1 carries the heart's timer.
    constexpr int kMovingRows[] = {1, 3, 4, 5};
    for (int row : kMovingRows) moveRow(bg_tiles[row], kBackRows[row].step);
    moveRow(front_tiles, kFrontRow.step);
    for (int row : kMovingRows) wrapRow(bg_tiles[row]);
    wrapRow(front_tiles);
    show_row_lead_ins();
}
