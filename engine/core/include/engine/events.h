#pragma once
// Touches and keys. Single-touch listeners registered at a node's scene-graph priority are
// asked in reverse drawing order (the node drawn last first). A listener claims a touch by
// returning true from "began"; a claiming listener that swallows keeps the touch from the
// listeners after it; moved, ended and cancelled go only to the listeners that claimed the
// touch. Each touch id is delivered on its own. Keyboard listeners get key-released events.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/types.h"

namespace engine {

class Node;

enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,  // Escape and Backspace on the desktop, the back key on a phone
    KEY_SPACE = 59,
    KEY_ENTER = 164,
    KEY_LEFT_ARROW = 26,
    KEY_RIGHT_ARROW = 27,
    KEY_UP_ARROW = 28,
    KEY_DOWN_ARROW = 29,
};

class Touch {
public:
    Touch(int id, Vec2 location) : id_(id), location_(location) {}
    int getId() const { return id_; }
    // Design units.
    Vec2 getLocation() const { return location_; }
    void setLocation(Vec2 l) { location_ = l; }

private:
    int id_;
    Vec2 location_;
};

class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }
    // A listener may stop the event from reaching the listeners after it.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

class EventListener {
public:
    virtual ~EventListener() = default;
    Node* node() const { return node_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

private:
    friend class EventDispatcher;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool removed_ = false;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static std::shared_ptr<EventListenerTouchOneByOne> create() {
        return std::make_shared<EventListenerTouchOneByOne>();
    }
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_;  // touch ids this listener claimed and still follows
};

class EventListenerKeyboard : public EventListener {
public:
    static std::shared_ptr<EventListenerKeyboard> create() { return std::make_shared<EventListenerKeyboard>(); }
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One input event for the start of a frame (a touch or a key release); positions in design
// units.
struct InputEvent {
    enum class Kind { Down, Move, Up, Cancel, Key };
    Kind kind = Kind::Down;
    int id = 0;
    Vec2 position;
    int keyCode = 0;
    bool isTouch() const { return kind != Kind::Key; }
    // The phase of a touch event.
    TouchPhase touchPhase() const;
};

class EventDispatcher {
public:
    // The listener works while `node` is in the running scene; it ends when the node is
    // cleaned up or destroyed.
    void addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListener> listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForNode(Node* node);

    // Delivery, called by the director at the start of a frame. Listeners are asked in the
    // reverse drawing order of the tree below `root` (the running scene); listeners of nodes
    // outside it come last.
    void dispatchTouch(Node* root, TouchPhase phase, int id, Vec2 location);
    void dispatchKey(Node* root, KeyCode code, bool pressed);
    // Ends every touch that a listener follows (a scene change, input blocked by a fade).
    void cancelAllTouches();

    size_t listenerCount() const;

private:
    std::vector<std::shared_ptr<EventListener>> listeners_;
    void compact();
    int dispatching_ = 0;
};

}  // namespace engine
