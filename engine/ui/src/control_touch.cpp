#include "control_touch.h"

#include "engine/runtime.h"

namespace engine {

EventListenerTouchOneByOne& renewControlListener(Node* owner, std::shared_ptr<EventListenerTouchOneByOne>& listener) {
    EventDispatcher& events = Runtime::instance().events;
    // A node entering again (moved to another parent) keeps one listener, not two.
    if (listener) events.removeEventListener(listener.get());
    listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    events.addEventListenerWithSceneGraphPriority(listener, owner);
    return *listener;
}

bool contentContains(const Node& node, Vec2 world) {
    Vec2 local = node.convertToNodeSpace(world);
    Size s = node.getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= s.width && local.y <= s.height;
}

}  // namespace engine
