/*
 * Runs actions on nodes: add() starts an action and appends an entry, update() steps the live
 * entries in the order they were added, and compact() erases the ended ones. Stopping only marks
 * an entry dead, so indices stay valid while a step starts or stops other actions. A target's
 * actionCount_ rises in add() and falls once when the entry dies.
 */
#include "engine/action_manager.h"

#include <algorithm>

#include "engine/node.h"

namespace engine {

Action* ActionManager::add(ActionPtr action, Node* target, uint64_t frame) {
    if (!action || !target) return nullptr;
    Action* raw = action.get();
    raw->startWithTarget(target);
    entries_.push_back({target, std::move(action), frame});
    ++target->actionCount_;
    return raw;
}

void ActionManager::kill(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    e.action->stop();
    if (e.target) --e.target->actionCount_;
}

void ActionManager::remove(Action* action) {
    for (auto& e : entries_)
        if (!e.dead && e.action.get() == action) return kill(e);
}

void ActionManager::removeByTag(Node* target, int tag) {
    // Like a single stop by tag: the first (oldest) running action with the tag.
    for (auto& e : entries_)
        if (!e.dead && e.target == target && e.action->getTag() == tag) return kill(e);
}

void ActionManager::removeAllFromTarget(Node* target) {
    for (auto& e : entries_)
        if (!e.dead && e.target == target) kill(e);
}

Action* ActionManager::getByTag(const Node* target, int tag) const {
    for (const auto& e : entries_)
        if (!e.dead && e.target == target && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

size_t ActionManager::countForTarget(const Node* target) const {
    size_t n = 0;
    for (const auto& e : entries_) n += (!e.dead && e.target == target);
    return n;
}

void ActionManager::update(double dt, uint64_t frame) {
    updating_ = true;
    const size_t count = entries_.size();  // actions started during this step wait a frame
    for (size_t i = 0; i < count; ++i) {
        // An entry added with frame 7 is skipped while frame 7 runs and first steps in frame 8.
        if (entries_[i].dead || entries_[i].startFrame >= frame) continue;
        Node* target = entries_[i].target;
        if (!target->isActive()) continue;
        Action* action = entries_[i].action.get();
        double left = action->step(dt);
        // entries_ may have grown meanwhile; index i is still this entry.
        Entry& e = entries_[i];
        // A negative result means the action is still running. One killed during its own step has
        // already lowered the count, so the dead check prevents lowering it twice.
        if (left >= 0 && !e.dead) {
            e.dead = true;
            --e.target->actionCount_;
        }
    }
    updating_ = false;
    compact();
}

void ActionManager::compact() {
    if (updating_) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
                   entries_.end());
}

size_t ActionManager::size() const {
    size_t n = 0;
    for (const auto& e : entries_) n += !e.dead;
    return n;
}

void ActionManager::clear() {
    for (auto& e : entries_) kill(e);
    // During update() the loop still indexes up to its old count, so the dead entries stay until
    // compact() runs after it.
    if (!updating_) entries_.clear();
}

}  // namespace engine
