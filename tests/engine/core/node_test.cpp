/*
 * Builds small node trees and checks where nodes lie, the order they are drawn in and how long
 * they live. The geometry tests only set properties and read back boxes or points, while the
 * lifetime tests step the engine with frames(), because destruction, updates and actions show
 * their effect as frames pass. Nodes hang under the fixture's scene where drawing or stepping has
 * to reach them.
 */
#include <gtest/gtest.h>

#include "engine/actions.h"
#include "engine/assets.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

class NodeTest : public EngineTest {};

TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    struct Case {
        const char* what;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        Rect expected;
    };
    // A 100 x 40 sprite at (500, 128).
    const Case cases[] = {
        {"centre anchor", {0.5f, 0.5f}, 1, 1, 0, {450, 108, 100, 40}},
        {"foot anchor", {0.5f, 0}, 1, 1, 0, {450, 128, 100, 40}},
        {"corner anchor, scaled", {0, 0}, 2, 0.5f, 0, {500, 128, 200, 20}},
        // A clockwise quarter turn about the foot lays the sprite to the right of its foot.
        {"foot anchor, 90 clockwise", {0.5f, 0}, 1, 1, 90, {500, 78, 40, 100}},
        {"foot anchor, 180", {0.5f, 0}, 1, 1, 180, {450, 88, 100, 40}},
        {"stick: anchor (0.5, 0), scale y 10, turned 90", {0.5f, 0}, 1, 10, 90, {500, 78, 400, 100}},
    };
    // The stick case, worked through: scaled to 100 x 400 and held at the middle of its bottom
    // edge, it spans x -50 to 50 and y 0 to 400 about its foot. A clockwise quarter turn takes (x,
    // y) to (y, -x), so it then covers x 500 to 900 and y 78 to 178.
    for (const Case& c : cases) {
        Sprite* s = sprite(100, 40);
        s->setAnchorPoint(c.anchor);
        s->setPosition(500, 128);
        s->setScaleX(c.scaleX);
        s->setScaleY(c.scaleY);
        s->setRotation(c.rotation);
        Rect b = s->getBoundingBox();
        EXPECT_NEAR(b.getMinX(), c.expected.getMinX(), 1e-3) << c.what;
        EXPECT_NEAR(b.getMinY(), c.expected.getMinY(), 1e-3) << c.what;
        EXPECT_NEAR(b.size.width, c.expected.size.width, 1e-3) << c.what;
        EXPECT_NEAR(b.size.height, c.expected.size.height, 1e-3) << c.what;
    }
}

TEST_F(NodeTest, ToWorldGoesThroughMovedAndScaledParents) {
    Node* map = Node::create();
    map->setPosition(-1000, 0);
    scene->addChild(map);
    Sprite* rabbit = sprite(10, 10);
    rabbit->setPosition(1500, 200);
    map->addChild(rabbit);
    // A position is in the space of the parent, so the parent converts it: 1500 - 1000 = 500.
    Vec2 p = rabbit->getParent()->toWorld(rabbit->getPosition());
    EXPECT_FLOAT_EQ(p.x, 500);
    EXPECT_FLOAT_EQ(p.y, 200);
    map->setScale(2);
    // The scale applies before the map's own offset: 10 * 2 - 1000 = -980. Going back undoes them
    // in reverse, (-980 + 1000) / 2 = 10.
    p = map->toWorld({10, 10});
    EXPECT_FLOAT_EQ(p.x, -980);
    EXPECT_FLOAT_EQ(p.y, 20);
    EXPECT_NEAR(map->convertToNodeSpace({-980, 20}).x, 10, 1e-4);
}

TEST_F(NodeTest, ChildrenDrawInAscendingZThenInOrderAdded) {
    std::vector<std::string> order;
    auto add = [&](const char* name, int z) {
        Node* n = Node::create();
        n->setName(name);
        scene->addChild(n, z);
        return n;
    };
    add("a0", 0);
    add("b3", 3);
    add("c0", 0);
    add("d-1", -1);
    Node* e = add("e2", 2);
    // With its first z of 2 this node would come before b3; a change after adding must still move
    // it to the end.
    e->setLocalZOrder(5);
    scene->forEachInDrawOrder([&](Node* n) {
        if (n != scene) order.push_back(n->getName());
    });
    EXPECT_EQ(order, (std::vector<std::string>{"d-1", "a0", "c0", "b3", "e2"}));
}

TEST_F(NodeTest, PictureChangeResizesTheSprite) {
    Sprite* s = Sprite::create(picture("hero.png", 96, 136));
    EXPECT_EQ(s->getContentSize(), Size(96, 136));
    s->setTexture(picture("hero_down.png", 110, 80));
    EXPECT_EQ(s->getContentSize(), Size(110, 80));
    EXPECT_EQ(s->getPictureName(), "hero_down.png");
    EXPECT_THROW(s->setTexture("no-such-picture.png"), AssetError);
}

TEST_F(NodeTest, RemovedNodeLivesUntilTheEndOfTheFrame) {
    struct Tracked : Node {
        // Points at a flag of the test body, which must outlive the node because the destructor
        // writes to it.
        bool* destroyed;
        explicit Tracked(bool* d) : destroyed(d) {}
        ~Tracked() override { *destroyed = true; }
    };
    bool destroyed = false;
    Tracked* t = makeNode<Tracked>(&destroyed);
    scene->addChild(t);
    frames(1);
    t->removeFromParent();
    EXPECT_FALSE(destroyed);
    t->setPosition(1, 2);  // still valid memory during this frame
    frames(1);
    EXPECT_TRUE(destroyed);
}

TEST_F(NodeTest, CleanupStopsActionsAndCallbacksOfAllDescendants) {
    struct Counter : Node {
        int calls = 0;
        void update(float) override { ++calls; }
    };
    Node* parent = Node::create();
    scene->addChild(parent);
    Counter* child = makeNode<Counter>();
    parent->addChild(child);
    child->scheduleUpdate();
    // Repeats without end, so only the cleanup can bring the count of running actions to zero.
    child->runAction(RepeatForever::create(MoveBy::create(0.1, {1, 0})));
    frames(3);
    EXPECT_EQ(child->calls, 3);
    // Keeps the child alive past the removal. Without this reference it could be destroyed with
    // its parent at the end of the frame, and the checks below would read freed memory.
    auto keep = child->shared_from_this();
    parent->removeFromParentAndCleanup(true);
    frames(3);
    EXPECT_EQ(child->calls, 3);
    EXPECT_FALSE(child->isScheduledUpdate());
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
}
