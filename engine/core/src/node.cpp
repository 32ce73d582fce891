/*
 * Implements the scene tree: nodes own their children, kept sorted by z and then by arrival, and
 * point back to their parent. Entering a scene sets scene_ from the top down, and leaving clears
 * it from the bottom up. Actions, scheduling and listeners live in the shared Runtime, so a node
 * must be withdrawn from there on cleanup and destruction. Drawing and event priority walk the
 * children in the same order.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/assert.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace engine {

namespace {
uint64_t nextArrival = 1;
}  // namespace

void autorelease(std::shared_ptr<Node> node) {
    Runtime::instance().releasePool.add(std::move(node));
}

Node::Node() = default;

Node::~Node() {
    Runtime& rt = Runtime::instance();
    if (actionCount_ > 0) rt.actions.removeAllFromTarget(this);
    rt.scheduler.unscheduleAllForNode(this);
    rt.events.removeEventListenersForNode(this);
    // A child held elsewhere can outlive this node and must not keep a pointer to it.
    for (auto& child : children_) child->parent_ = nullptr;
}

Node* Node::create() {
    return makeNode<Node>();
}

void Node::addChild(Node* child, int localZ) {
    // For a null child a placeholder tag is passed on, and the check in the other overload reports
    // it.
    addChild(child, localZ, child ? child->tag_ : -1);
}

void Node::addChild(Node* child, int localZ, int tag) {
    if (!ENGINE_ASSERT(child != nullptr, "addChild: no child given")) return;
    if (!ENGINE_ASSERT(child != this, "addChild: a node cannot be its own child")) return;
    if (!ENGINE_ASSERT(child->parent_ == nullptr, "addChild: the child has a parent already")) return;
    child->localZ_ = localZ;
    child->tag_ = tag;
    child->arrival_ = nextArrival++;
    child->parent_ = this;
    // shared_from_this needs a child that a shared_ptr already owns; a node on the stack cannot be
    // added.
    insertChild(child->shared_from_this());
    if (scene_) child->onEnter();
}

void Node::insertChild(std::shared_ptr<Node> child) {
    // With z values 0, 0, 2, a new child of z 0 goes in third place, after its equals and before
    // the 2.
    auto pos = std::upper_bound(children_.begin(), children_.end(), child, [](const auto& a, const auto& b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->arrival_ < b->arrival_;
    });
    children_.insert(pos, std::move(child));
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    if (!parent_) {
        localZ_ = z;
        return;
    }
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    // Holds the node alive while it is out of the list. It must leave before its z changes, as
    // insertChild searches a sorted list. Its arrival number stays, so a node moved to z 1 and
    // back to 0 regains its old place among its siblings.
    std::shared_ptr<Node> self = *it;
    siblings.erase(it);
    localZ_ = z;
    parent_->insertChild(std::move(self));
}

// Searches direct children only; of several with the same tag, the first in sorted order is
// returned.
Node* Node::getChildByTag(int tag) const {
    for (const auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanupToo) {
    if (parent_) parent_->removeChild(this, cleanupToo);
}

void Node::removeChild(Node* child, bool cleanupToo) {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, cleanupToo);
            return;
        }
    }
}

void Node::removeAllChildrenWithCleanup(bool cleanupToo) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanupToo);
}

void Node::detachChild(size_t index, bool cleanupToo) {
    std::shared_ptr<Node> child = children_[index];
    // The exit and the cleanup run while the child still has its parent, so their handlers can
    // reach it.
    if (child->scene_) child->onExit();
    if (cleanupToo) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(children_.begin() + static_cast<long>(index));
    // Destroyed at the end of the frame at the earliest, whoever still points at it.
    Runtime::instance().releasePool.add(std::move(child));
}

// Covers the whole subtree. A node removed without it keeps its actions, schedules and listeners,
// and can be added again with them.
void Node::cleanup() {
    Runtime& rt = Runtime::instance();
    if (actionCount_ > 0) rt.actions.removeAllFromTarget(this);
    rt.scheduler.unscheduleAllForNode(this);
    rt.events.removeEventListenersForNode(this);
    for (auto& c : children_) c->cleanup();
}

Affine Node::nodeToParentTransform() const {
    // A point passes these steps from last to first: anchor shift, scale, rotation, position. With
    // size 100 x 50, anchor 0.5, 0.5, scale 2 and position 200, 100, the corner 0, 0 goes to -50,
    // -25, then -100, -50, then 100, 50.
    Affine t = Affine::translate(position_.x, position_.y);
    if (rotation_ != 0) t = t * Affine::rotateClockwise(rotation_);
    if (scaleX_ != 1 || scaleY_ != 1) t = t * Affine::scale(scaleX_, scaleY_);
    float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    if (ax != 0 || ay != 0) t = t * Affine::translate(-ax, -ay);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor is multiplied on the left, so its transform applies after those of the nodes
    // below it.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return nodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

Action* Node::runAction(ActionPtr action) {
    Runtime& rt = Runtime::instance();
    return rt.actions.add(std::move(action), this, rt.frame);
}

void Node::stopAction(Action* action) {
    if (action && actionCount_ > 0) Runtime::instance().actions.remove(action);
}

void Node::stopActionByTag(int tag) {
    if (actionCount_ > 0) Runtime::instance().actions.removeByTag(this, tag);
}

void Node::stopAllActions() {
    if (actionCount_ > 0) Runtime::instance().actions.removeAllFromTarget(this);
}

Action* Node::getActionByTag(int tag) const {
    if (actionCount_ == 0) return nullptr;
    return Runtime::instance().actions.getByTag(this, tag);
}

size_t Node::getNumberOfRunningActions() const {
    return static_cast<size_t>(actionCount_);
}

void Node::scheduleUpdate() {
    Runtime::instance().scheduler.scheduleUpdate(this);
}
void Node::unscheduleUpdate() {
    Runtime::instance().scheduler.unscheduleUpdate(this);
}
bool Node::isScheduledUpdate() const {
    return Runtime::instance().scheduler.isScheduledUpdate(this);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

bool Node::isActive() const {
    return scene_ != nullptr && !scene_->isFrozen();
}

void Node::onEnter() {
    // Set before the children enter, since they read it from here. A node without a parent gets a
    // scene only if it is a Scene itself.
    scene_ = parent_ ? parent_->scene_ : dynamic_cast<Scene*>(this);
    // Children may be added or removed by their own onEnter; walk a copy.
    auto children = children_;
    for (auto& c : children)
        if (c->parent_ == this) c->onEnter();
}

void Node::onExit() {
    auto children = children_;
    for (auto& c : children) c->onExit();
    scene_ = nullptr;
}

void Node::visit(Canvas& canvas, const Affine& parentToWorld) const {
    if (!visible_) return;
    Affine world = parentToWorld * nodeToParentTransform();
    size_t i = 0;
    // Children with negative z are drawn behind the node: z -1, 0, 2 gives -1, the node, 0, 2.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->visit(canvas, world);
    draw(canvas, world);
    for (; i < children_.size(); ++i) children_[i]->visit(canvas, world);
}

// Must keep the same order as visit, because touch priority is ranked by it. Unlike visit, it
// includes invisible nodes.
void Node::forEachInDrawOrder(const std::function<void(Node*)>& fn) {
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->forEachInDrawOrder(fn);
    fn(this);
    for (; i < children_.size(); ++i) children_[i]->forEachInDrawOrder(fn);
}

}  // namespace engine
