#pragma once
// Where a level chunk's map puts things: for each of its ten object groups, the place of
// every object numbered "1" to "n" (n the group's size), read once per map document instead
// of by name in the frame that builds the chunk. A missing object reads as all zeros, a
// missing group is remembered as missing, so the builder fails where it always did.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tmx_map.h"

struct ChunkLayout {
    // The groups in the order the chunk builder makes them.
    enum Group { Rabbits, Fire, Coins, Ground, Birds, Spikes, Upper, StickZones, JumpMarkers, FireSticks, kGroups };
    static const std::array<const char*, kGroups> kGroupNames;

    struct Place {
        int32_t x = 0, y = 0, width = 0;
    };
    struct GroupPlaces {
        bool present = false;
        std::vector<Place> objects;  // object "n" at n - 1
    };
    std::array<GroupPlaces, kGroups> groups;

    // Reads the document's groups (no cache).
    static ChunkLayout read(const engine::TmxDocument& doc);
    // The layout of this document, read on the first call for it and kept with the document
    // (a document parsed afresh gets its own). Safe to call from any thread.
    static std::shared_ptr<const ChunkLayout> of(const std::shared_ptr<const engine::TmxDocument>& doc);
};
