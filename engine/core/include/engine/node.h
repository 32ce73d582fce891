#pragma once
// The scene graph. A node has a position in its parent's space, an anchor (fraction of its
// content size), scale, rotation (degrees, positive turns clockwise on screen), opacity,
// colour tint, visibility, a local z and a tag. Children are drawn in ascending z and, at
// equal z, in the order they were added.
//
// Ownership: the scene graph owns its nodes through shared pointers; game code holds plain
// Node* that do not own. A node made with create() is kept alive by the release pool until
// the end of the frame; adding it to a parent keeps it alive after that. A removed node is
// destroyed no earlier than the end of the current frame, so a pointer held during that
// frame stays valid.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/canvas.h"
#include "engine/types.h"

namespace engine {

class Action;
class Scene;

class Node : public std::enable_shared_from_this<Node> {
public:
    static Node* create();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Set-up after construction; create() functions return null when it fails.
    virtual bool init() { return true; }

    // Placement.
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 getPosition() const { return position_; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    void setContentSize(Size s) { contentSize_ = s; }
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    // Looks. Opacity applies to this node only (it does not cascade to children).
    void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // This node and all its ancestors are visible.
    bool isVisibleInTree() const;

    // Identity.
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // A node the state digest (engine/state_digest.h) leaves out with its subtree: one that the
    // platform adds from what it holds outside the game (a file of its own), which a replay of
    // the same input elsewhere does not have. Such a node must change nothing else of the tree.
    void setKeptOutOfDigest(bool kept) { keptOutOfDigest_ = kept; }
    bool isKeptOutOfDigest() const { return keptOutOfDigest_; }

    // Tree.
    void addChild(Node* child, int localZ = 0);
    void addChild(Node* child, int localZ, int tag);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    Node* getParent() const { return parent_; }
    // In drawing order.
    const std::vector<std::shared_ptr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Removal with clean-up stops the actions, per-frame callbacks and listeners of this node
    // and all its descendants.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    // Stops actions, per-frame callbacks and listeners here and below.
    void cleanup();

    // Transforms. node-to-parent = translate(position) * rotate * scale * translate(-anchor * size).
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    // The axis-aligned box of the content rectangle in the parent's space; it follows rotation
    // and scale.
    Rect getBoundingBox() const;
    // A point of this node's own space in world (scene) space, through all ancestors.
    Vec2 toWorld(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    Vec2 convertToWorldSpace(Vec2 local) const { return toWorld(local); }
    Vec2 convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverse().apply(world); }

    // Actions (see actions.h). The action manager owns the action while it runs; the pointer
    // returned is valid until the action ends.
    Action* runAction(ActionPtr action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    bool isRunningAction(int tag) const { return getActionByTag(tag) != nullptr; }
    size_t getNumberOfRunningActions() const;

    // Per-frame callback: update(dt) each frame from the frame after it was asked for.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isScheduledUpdate() const;
    virtual void update(float dt) { (void)dt; }

    // True while the node is part of the running scene (between onEnter and onExit).
    bool isRunning() const { return scene_ != nullptr; }
    // The scene this node has entered, or null.
    Scene* getScene() const { return scene_; }
    // Actions, callbacks and listeners of this node work now (in a running, unfrozen scene).
    bool isActive() const;
    virtual void onEnter();
    virtual void onExit();

    // Drawing: visit draws this node and its children in order; draw emits this node's quads.
    void visit(Canvas& canvas, const Affine& parentToWorld) const;
    virtual void draw(Canvas& canvas, const Affine& toWorld) const {
        (void)canvas;
        (void)toWorld;
    }

    // Visits every node below (and including) this one in drawing order.
    void forEachInDrawOrder(const std::function<void(Node*)>& fn);

    // Prefer create() or makeNode<T>(): a node must live in a shared pointer.
    Node();

private:
    void insertChild(std::shared_ptr<Node> child);
    void detachChild(size_t index, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    bool keptOutOfDigest_ = false;
    int localZ_ = 0;
    uint64_t arrival_ = 0;
    int tag_ = -1;
    std::string name_;
    Node* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::shared_ptr<Node>> children_;
    int actionCount_ = 0;  // running actions, kept by the action manager

    friend class ActionManager;
};

// Keeps a new object alive until the end of the current frame (the release pool).
void autorelease(std::shared_ptr<Node> node);

// Makes a node of type T, runs init() and hands it to the release pool; null when init fails.
template <class T, class... Args>
T* makeNode(Args&&... args) {
    std::shared_ptr<T> node = std::make_shared<T>(std::forward<Args>(args)...);
    if (!node->init()) return nullptr;
    autorelease(node);
    return node.get();
}

}  // namespace engine
