/*
 * Checks that a digest of a node tree is repeatable and that it reacts to what matters. Most tests
 * build a small tree, hash it with digestOf, change something and compare the hex strings; one
 * feeds texts and numbers straight into a StateDigest to test how values are separated and
 * rounded.
 */
#include "engine/state_digest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/assets.h"
#include "engine/label.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

class StateDigestTest : public EngineTest {
protected:
    // A small tree: a layer holding a sprite, and a child of the sprite.
    struct Tree {
        Node* root;
        Sprite* sprite;
        Node* leaf;
    };
    Tree build() {
        Tree t{Node::create(), Sprite::create(picture("a.png", 8, 8)), Node::create()};
        // The result is dropped: the "picture" case later switches the sprite to b.png by name.
        // Both pictures are 8 by 8, so the size cannot account for a changed digest.
        picture("b.png", 8, 8);
        // Z order 1 leaves room on both sides: a sibling added at 0 comes before the sprite, one
        // at 5 after it.
        t.root->addChild(t.sprite, 1, 7);
        t.sprite->setPosition(100.25f, 40);
        t.sprite->addChild(t.leaf);
        return t;
    }
    // Starts a new StateDigest on each call, so nothing carries over from a tree hashed earlier.
    static std::string digestOf(const Node* root) {
        StateDigest d;
        d.addTree(root);
        return d.hex();
    }
};

TEST_F(StateDigestTest, SameTreeSameDigestAndEveryVisibleChangeShows) {
    const std::string plain = digestOf(build().root);
    // The two trees are separate objects, so equality also shows that node addresses stay out of
    // the digest.
    EXPECT_EQ(plain, digestOf(build().root));
    EXPECT_EQ(plain.size(), 16u);
    struct Case {
        const char* change;
        std::function<void(Tree&)> apply;
    };
    const Case cases[] = {
        {"position by a hundredth", [](Tree& t) { t.sprite->setPositionX(100.26f); }},
        {"position deeper down", [](Tree& t) { t.leaf->setPositionY(1); }},
        {"picture", [](Tree& t) { t.sprite->setTexture("b.png"); }},
        {"rotation", [](Tree& t) { t.sprite->setRotation(90); }},
        {"scale", [](Tree& t) { t.sprite->setScaleY(2); }},
        {"anchor",
         [](Tree& t) {
             t.sprite->setAnchorPoint({0, 0});
         }},
        {"opacity", [](Tree& t) { t.sprite->setOpacity(128); }},
        {"tint",
         [](Tree& t) {
             t.sprite->setColor({255, 0, 0});
         }},
        {"visibility", [](Tree& t) { t.leaf->setVisible(false); }},
        {"z order", [](Tree& t) { t.sprite->setLocalZOrder(2); }},
        {"tag", [](Tree& t) { t.leaf->setTag(3); }},
        {"a node more", [](Tree& t) { t.root->addChild(Node::create()); }},
        {"a node moved up the tree",
         [](Tree& t) {
             // The tree still has its three nodes afterwards; only the leaf's parent differs, so
             // the digest has to reflect structure.
             t.leaf->removeFromParent();
             t.root->addChild(t.leaf);
         }},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case keeps changes from adding up and hiding one that has no
        // effect.
        Tree t = build();
        c.apply(t);
        EXPECT_NE(digestOf(t.root), plain) << c.change;
    }
}

// A node kept out (the platform's own, which a replay elsewhere lacks) leaves the digest as if
// it were not there, subtree and all, wherever it stands among its siblings; kept in, it shows.
TEST_F(StateDigestTest, ANodeKeptOutLeavesTheDigestAsWithoutIt) {
    const std::string plain = digestOf(build().root);
    for (bool first : {false, true}) {
        Tree t = build();
        Sprite* extra = Sprite::create(picture("a.png", 8, 8));
        // This child is never marked itself, so it drops out only through its parent.
        extra->addChild(Node::create());
        extra->setKeptOutOfDigest(true);
        t.root->addChild(extra, first ? 0 : 5);
        EXPECT_EQ(digestOf(t.root), plain) << (first ? "drawn first" : "drawn last");
        extra->setKeptOutOfDigest(false);
        EXPECT_NE(digestOf(t.root), plain);
    }
}

TEST_F(StateDigestTest, TextsAndNumbersCountWithTheirBoundaries) {
    auto digest = [](std::function<void(StateDigest&)> fill) {
        StateDigest d;
        fill(d);
        return d.value();
    };
    // "ab" + "c" is not "a" + "bc"; a number is not its neighbour; a thousandth counts.
    EXPECT_NE(digest([](StateDigest& d) { d.addText("ab"), d.addText("c"); }),
              digest([](StateDigest& d) { d.addText("a"), d.addText("bc"); }));
    EXPECT_NE(digest([](StateDigest& d) { d.addNumber(41); }), digest([](StateDigest& d) { d.addNumber(42); }));
    EXPECT_NE(digest([](StateDigest& d) { d.addDecimal(0.001); }), digest([](StateDigest& d) { d.addDecimal(0); }));
    // 0.00001 is a hundredth of the thousandth that counts above, so it must vanish into 0.
    EXPECT_EQ(digest([](StateDigest& d) { d.addDecimal(0.00001); }), digest([](StateDigest& d) { d.addDecimal(0); }));
    EXPECT_NE(digest([](StateDigest& d) { d.addDecimal(std::nan("")); }),
              digest([](StateDigest& d) { d.addDecimal(0); }));
}

TEST_F(StateDigestTest, ALabelsTextCounts) {
    // The asset root is shared state, so it is saved here and put back once the label has its
    // second text.
    const std::string savedRoot = Assets::root();
    Assets::setRoot(std::string(KAVAROO_SOURCE_DIR) + "/tests/engine/fixtures");
    Label* label = Label::createWithTTF("12", "fonts/DejaVuSans.ttf", 20);
    const std::string twelve = digestOf(label);
    label->setString("13");
    Assets::setRoot(savedRoot);
    EXPECT_NE(digestOf(label), twelve);
}
