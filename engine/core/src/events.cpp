/*
 * Delivers touches and key events to listeners attached to nodes, asking the node drawn last
 * first. A dispatch works on a sorted copy of the listener list, so handlers may add or remove
 * listeners while it runs: removal sets a flag, and flagged entries are erased once no dispatch is
 * in progress. A touch must begin before it can move or end, because the begin phase records which
 * listeners claimed its id and later phases go to those alone.
 */
#include "engine/events.h"

#include <algorithm>
#include <unordered_map>

#include "engine/node.h"

namespace engine {

TouchPhase InputEvent::touchPhase() const {
    switch (kind) {
        case Kind::Move:
            return TouchPhase::Moved;
        case Kind::Up:
            return TouchPhase::Ended;
        case Kind::Cancel:
            return TouchPhase::Cancelled;
        case Kind::Down:
        case Kind::Key:
            break;
    }
    // A key event has no phase and ends up here too, so the result means something only for
    // touches.
    return TouchPhase::Began;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListener> listener, Node* node) {
    if (!listener || !node) return;
    listener->node_ = node;
    listener->removed_ = false;
    listeners_.push_back(std::move(listener));
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    for (auto& l : listeners_)
        if (l.get() == listener) l->removed_ = true;
    compact();
}

void EventDispatcher::removeEventListenersForNode(Node* node) {
    bool any = false;
    for (auto& l : listeners_) {
        if (l->node_ == node) {
            l->removed_ = true;
            any = true;
        }
    }
    if (any) compact();
}

void EventDispatcher::compact() {
    // When a handler dispatches again the count is 2 and the inner dispatch leaves it at 1, so the
    // erase waits for the outermost one.
    if (dispatching_ > 0) return;
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const auto& l) { return l->removed_; }),
                     listeners_.end());
}

size_t EventDispatcher::listenerCount() const {
    size_t n = 0;
    for (const auto& l : listeners_) n += !l->removed_;
    return n;
}

namespace {
bool usable(const EventListener& l) {
    return l.isEnabled() && l.node() && l.node()->isActive();
}

// Listeners of a kind in the order they are asked: the node drawn last first; listeners of
// the same node in the order they were added.
template <class L>
std::vector<std::shared_ptr<L>> inPriorityOrder(const std::vector<std::shared_ptr<EventListener>>& all, Node* root) {
    std::vector<std::shared_ptr<L>> found;
    for (const auto& l : all)
        if (auto typed = std::dynamic_pointer_cast<L>(l)) found.push_back(typed);
    if (found.empty()) return found;
    std::unordered_map<const Node*, int> order;
    if (root) {
        int index = 0;
        root->forEachInDrawOrder([&](Node* n) { order[n] = index++; });
    }
    // A node outside the tree under root ranks -1 and is asked last. With nodes numbered 0, 1 and
    // 2 in draw order, the listeners of node 2 come first.
    auto rank = [&](const std::shared_ptr<L>& l) {
        auto it = order.find(l->node());
        return it == order.end() ? -1 : it->second;
    };
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) { return rank(a) > rank(b); });
    return found;
}
}  // namespace

void EventDispatcher::dispatchTouch(Node* root, TouchPhase phase, int id, Vec2 location) {
    ++dispatching_;
    Touch touch(id, location);
    Event event(Event::Type::Touch);
    auto listeners = inPriorityOrder<EventListenerTouchOneByOne>(listeners_, root);
    if (phase == TouchPhase::Began) {
        for (auto& l : listeners) {
            // An earlier handler in this loop may have removed or disabled this listener, which
            // the copied list still holds.
            if (l->removed_ || !usable(*l) || !l->onTouchBegan) continue;
            if (l->onTouchBegan(&touch, &event)) {
                // A second begin with the same id must not store it twice, since the end of the
                // touch erases one entry.
                if (std::find(l->claimed_.begin(), l->claimed_.end(), id) == l->claimed_.end())
                    l->claimed_.push_back(id);
                if (l->isSwallowTouches()) break;
            }
            if (event.isStopped()) break;
        }
    } else {
        for (auto& l : listeners) {
            auto it = std::find(l->claimed_.begin(), l->claimed_.end(), id);
            if (it == l->claimed_.end()) continue;
            // The claim is dropped before the usability test, so a listener disabled in mid-touch
            // does not keep an id that a later touch may use again.
            if (phase != TouchPhase::Moved) l->claimed_.erase(it);
            if (l->removed_ || !usable(*l)) continue;
            if (phase == TouchPhase::Moved && l->onTouchMoved) l->onTouchMoved(&touch, &event);
            if (phase == TouchPhase::Ended && l->onTouchEnded) l->onTouchEnded(&touch, &event);
            if (phase == TouchPhase::Cancelled && l->onTouchCancelled) l->onTouchCancelled(&touch, &event);
        }
    }
    --dispatching_;
    compact();
}

void EventDispatcher::dispatchKey(Node* root, KeyCode code, bool pressed) {
    ++dispatching_;
    Event event(Event::Type::Keyboard);
    auto listeners = inPriorityOrder<EventListenerKeyboard>(listeners_, root);
    for (auto& l : listeners) {
        if (l->removed_ || !usable(*l)) continue;
        if (pressed && l->onKeyPressed) l->onKeyPressed(code, &event);
        if (!pressed && l->onKeyReleased) l->onKeyReleased(code, &event);
        if (event.isStopped()) break;
    }
    --dispatching_;
    compact();
}

// Forgets the claims without calling onTouchCancelled; moves and ends of those touches then reach
// no listener until a new begin is claimed.
void EventDispatcher::cancelAllTouches() {
    for (auto& l : listeners_)
        if (auto t = std::dynamic_pointer_cast<EventListenerTouchOneByOne>(l)) t->claimed_.clear();
}

}  // namespace engine
