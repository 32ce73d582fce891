/*
 * Keeps a stock of parentless sprites for each kind, so that handing one out is usually just a pop
 * from a vector. aimAt sets the targets, topUp fills the stock towards them within a budget, and
 * take falls back to making a sprite when the stock is empty. The stock holds shared pointers,
 * because a new sprite would otherwise go with the frame's release.
 */
#include "ChunkSpares.h"

#include <algorithm>

using namespace engine;

ChunkSpares::Kind ChunkSpares::kindOf(ChunkLayout::Group group) {
    switch (group) {
        case ChunkLayout::Coins:
            return Coin;
        case ChunkLayout::Spikes:
        case ChunkLayout::JumpMarkers:
            return Spike;
        case ChunkLayout::Rabbits:
            return Rabbit;
        case ChunkLayout::Fire:
        case ChunkLayout::FireSticks:
            return Fire;
        case ChunkLayout::Birds:
            return Bird;
        default:
            return kKinds;
    }
}

Sprite* ChunkSpares::make(Kind kind) {
    switch (kind) {
        case Coin:
            return Sprite::create("coin.png");
        case Spike:
            return Sprite::create("spikes.png");
        case Rabbit:
            return Sprite::createWithSpriteFrameName("41.png");
        case Fire:
            return Sprite::createWithSpriteFrameName("21.png");
        case Bird:
        case kKinds:
            break;
    }
    return Sprite::createWithSpriteFrameName("31.png");
}

void ChunkSpares::aimAt(const std::vector<std::shared_ptr<const ChunkLayout>>& chunks) {
    for (const auto& chunk : chunks) {
        std::array<size_t, kKinds> need{};
        for (int g = 0; g < ChunkLayout::kGroups; ++g) {
            const Kind kind = kindOf(static_cast<ChunkLayout::Group>(g));
            // Groups of one kind add up within a chunk: 8 spikes and 3 jump markers need 11
            // sprites of kind Spike.
            if (kind != kKinds) need[kind] += chunk->groups[g].objects.size();
        }
        // Chunks are compared, not summed: needs of 12 and 30 coins give an aim of 30. A later
        // call can raise an aim but not lower it.
        for (int k = 0; k < kKinds; ++k) aim_[k] = std::max(aim_[k], need[k]);
    }
}

size_t ChunkSpares::topUp(size_t budget) {
    size_t made = 0;
    for (int k = 0; k < kKinds && made < budget; ++k) {
        while (spare_[k].size() < aim_[k] && made < budget) {
            Sprite* s = make(static_cast<Kind>(k));
            // Trying again here would loop without end, as the stock does not grow when a sprite
            // fails.
            if (!s) return made;
            spare_[k].push_back(s->shared_from_this());  // kept past the frame's release
            ++made;
        }
    }
    return made;
}

Sprite* ChunkSpares::take(Kind kind) {
    if (spare_[kind].empty()) return make(kind);
    std::shared_ptr<Node> s = std::move(spare_[kind].back());
    spare_[kind].pop_back();
    Sprite* sprite = static_cast<Sprite*>(s.get());
    autorelease(std::move(s));  // alive to the frame's end, as a sprite made now is
    return sprite;
}
