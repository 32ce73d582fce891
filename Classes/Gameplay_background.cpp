// The layered jungle behind the run: six rows of three tiles at the back, one row in front
// of the chunks. Each row is an endless strip of three 1280-wide tiles that wraps around.

#include "Gameplay.h"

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

Sprite* makeTile(Gameplay* layer, const char* picture, int index, int z) {
    Sprite* tile = Sprite::create(picture);
    tile->setAnchorPoint({0, 0});
    tile->setPosition(kTileWidth * static_cast<float>(index), 0);
    layer->addChild(tile, z);
    return tile;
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

void Gameplay::bg_draw() {
    for (int row = 0; row < 6; ++row)
        for (int i = 0; i < 3; ++i) bg_tiles[row][i] = makeTile(this, kBackRows[row].pictures[i], i, 0);
    for (int i = 0; i < 3; ++i) front_tiles[i] = makeTile(this, kFrontRow.pictures[i], i, 3);
}

void Gameplay::scroll_background() {
    // Rows 1 and 3 stand still; the first tile of row 1 carries the heart's timer.
    constexpr int kMovingRows[] = {1, 3, 4, 5};
    for (int row : kMovingRows) moveRow(bg_tiles[row], kBackRows[row].step);
    moveRow(front_tiles, kFrontRow.step);
    for (int row : kMovingRows) wrapRow(bg_tiles[row]);
    wrapRow(front_tiles);
}
