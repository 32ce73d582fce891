#pragma once
// What the bot reads off a node on the screen: its box in the scene and the box's centre, and
// the prefix of a picture's name.

#include <cstring>
#include <string>

#include "engine/node.h"
#include "engine/types.h"

namespace bot {

// A node's box in the scene.
inline engine::Rect sceneBox(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    const engine::Node* parent = node->getParent();
    const engine::Vec2 origin = parent ? parent->toWorld(box.origin) : box.origin;
    return engine::Rect(origin.x, origin.y, box.size.width, box.size.height);
}

inline engine::Vec2 centre(const engine::Rect& r) {
    return {r.getMidX(), r.getMidY()};
}

inline bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace bot
