#pragma once
// What buttons and menus share: the swallowing single-touch listener each registers when it
// enters a scene, and the test of a touch against a node's content rectangle.

#include <memory>

#include "engine/events.h"
#include "engine/node.h"

namespace engine {

// Replaces `listener` (the control's previous one, if any) by a new swallowing listener that
// works for `owner`, and returns it for its closures to be set.
EventListenerTouchOneByOne& renewControlListener(Node* owner, std::shared_ptr<EventListenerTouchOneByOne>& listener);

// Whether a point in world space falls inside `node`'s content rectangle (edges included).
bool contentContains(const Node& node, Vec2 world);

}  // namespace engine
