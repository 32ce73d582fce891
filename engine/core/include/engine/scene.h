#pragma once
// Scenes (the root of what the director runs) and layers (the base of every screen).

#include "engine/events.h"
#include "engine/node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    Scene();
    bool init() override;
    // A frozen scene runs no actions, callbacks or listeners (the outgoing scene of a fade).
    void setFrozen(bool frozen) { frozen_ = frozen; }
    bool isFrozen() const { return frozen_; }

private:
    bool frozen_ = false;
};

// A full-screen node, anchor (0, 0), content size of the design area.
class Layer : public Node {
public:
    static Layer* create();
    Layer();
    bool init() override;
    // The key-released handler of the screen; layers register it through a keyboard listener.
    virtual void onKeyReleased(KeyCode code, Event* event) {
        (void)code;
        (void)event;
    }
};

}  // namespace engine
