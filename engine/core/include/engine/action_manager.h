#pragma once
// Steps every running action once a frame, in the order the actions were started.

#include <cstdint>
#include <vector>

#include "engine/action.h"

namespace engine {

class ActionManager {
public:
    Action* add(ActionPtr action, Node* target, uint64_t frame);
    void remove(Action* action);
    void removeByTag(Node* target, int tag);
    void removeAllFromTarget(Node* target);
    Action* getByTag(const Node* target, int tag) const;
    size_t countForTarget(const Node* target) const;
    void update(double dt, uint64_t frame);
    size_t size() const;
    void clear();

private:
    struct Entry {
        Node* target;
        ActionPtr action;
        uint64_t startFrame;
        bool dead = false;
    };
    void kill(Entry& e);
    void compact();
    std::vector<Entry> entries_;
    bool updating_ = false;
};

}  // namespace engine
