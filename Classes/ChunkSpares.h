#pragma once
// Sprites for a level chunk's objects made ahead of the chunk that needs them: enough for the
// largest chunk at the runner's set-up, then topped up a few a frame after a switch has taken
// them. The switch's frame takes ready sprites instead of making over a hundred on the spot.
// A spare is a sprite as freshly made (no parent, no action, nothing changed); when none is
// left, take() makes one then.

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "ChunkLayout.h"
#include "engine/sprite.h"

class ChunkSpares {
public:
    // What a chunk's objects are made of.
    enum Kind { Coin, Spike, Rabbit, Fire, Bird, kKinds };
    // The kind each object group's sprites are, or kKinds for groups that make none.
    static Kind kindOf(ChunkLayout::Group group);

    // Aims at the most sprites of each kind that one of these chunks needs. The sheets of the
    // animated kinds must be loaded before spares of them are made.
    void aimAt(const std::vector<std::shared_ptr<const ChunkLayout>>& chunks);
    // Makes spares until every kind has its aim or `budget` sprites are made; returns how many.
    size_t topUp(size_t budget);
    // A fresh sprite of that kind (a spare when there is one), not yet owned by any parent:
    // the caller adds it to one in this frame.
    engine::Sprite* take(Kind kind);
    size_t spares(Kind kind) const { return spare_[kind].size(); }

private:
    static engine::Sprite* make(Kind kind);
    std::array<std::vector<std::shared_ptr<engine::Node>>, kKinds> spare_;
    std::array<size_t, kKinds> aim_{};
};
