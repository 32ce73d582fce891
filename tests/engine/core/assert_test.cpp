/*
 * Checks the engine's rule assertions from both sides: a broken rule gives exactly one message and
 * leaves the node tree or director as it was, and correct use gives none. The first two tests swap
 * in a recording handler so that a failure does not stop the run. The last part leaves the default
 * handler in place and depends on the build, logging and going on with NDEBUG, aborting without
 * it.
 */
#include "engine/assert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/animate.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Records the failed asserts instead of the default handler, for one test.
class AssertRecorder {
public:
    AssertRecorder() {
        // The handler captures this, so the recorder must stay at one address until its destructor
        // puts the previous handler back.
        previous_ = setAssertHandler(
            [this](const char*, const char* message, const char*, int) { messages.emplace_back(message); });
    }
    ~AssertRecorder() { setAssertHandler(std::move(previous_)); }
    std::vector<std::string> messages;

private:
    AssertHandler previous_;
};

}  // namespace

class AssertTest : public EngineTest {};

TEST_F(AssertTest, BrokenRulesAreReportedAndChangeNothing) {
    struct Case {
        const char* message;
        std::function<void()> breakRule;
        std::function<void()> unchanged;
    };
    // All cases share these nodes and run in order, which works only because each broken call
    // changes nothing: parent has its one child before and after every case.
    Node* parent = Node::create();
    Node* other = Node::create();
    Node* child = Node::create();
    scene->addChild(parent);
    scene->addChild(other);
    parent->addChild(child);
    Node* plain = Node::create();
    scene->addChild(plain);
    Sprite* frameSprite = sprite(4, 4);
    std::vector<SpriteFramePtr> pictures{frameSprite->getSpriteFrame()};
    const Case cases[] = {
        {"addChild: the child has a parent already", [&] { other->addChild(child); },
         [&] {
             EXPECT_EQ(child->getParent(), parent);
             EXPECT_EQ(other->getChildrenCount(), 0u);
             EXPECT_EQ(parent->getChildrenCount(), 1u);
         }},
        {"addChild: a node cannot be its own child", [&] { parent->addChild(parent); },
         [&] {
             EXPECT_EQ(parent->getParent(), scene);
             EXPECT_EQ(parent->getChildrenCount(), 1u);
         }},
        {"addChild: no child given", [&] { parent->addChild(nullptr); },
         [&] { EXPECT_EQ(parent->getChildrenCount(), 1u); }},
        {"Animate: the target is not a sprite",
         [&] {
             // The rule is checked when the action runs on its target, not when it is created. The
             // animation lasts 3 frames and 5 are run, yet a single message is expected, so the
             // report is not repeated per frame.
             plain->runAction(Animate::create(Animation::createWithSpriteFrames(pictures, 0.05)));
             frames(5);  // the animation runs its time on the node without touching it
         },
         [&] { EXPECT_EQ(plain->getContentSize(), Size(0, 0)); }},
        {"runWithScene: no scene given", [&] { Director::getInstance()->runWithScene(nullptr); },
         [&] { EXPECT_EQ(Director::getInstance()->getRunningScene(), scene); }},
        {"replaceScene: no scene given", [&] { Director::getInstance()->replaceScene(nullptr, 0.5); },
         [&] {
             // A scene change takes effect inside a frame, so one has to run before a wrongly
             // accepted null could show.
             frames(1);
             EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
             EXPECT_FALSE(Director::getInstance()->isFading());
         }},
    };
    for (const Case& c : cases) {
        // One recorder per case: its list starts empty, and the earlier handler is back before the
        // next case begins.
        AssertRecorder recorder;
        c.breakRule();
        // Comparing whole lists rejects extra messages as well as a wrong or absent one.
        EXPECT_EQ(recorder.messages, std::vector<std::string>{c.message});
        c.unchanged();
    }
}

TEST_F(AssertTest, KeptRulesReportNothing) {
    AssertRecorder recorder;
    Node* parent = Node::create();
    scene->addChild(parent);
    Node* child = Node::create();
    parent->addChild(child);
    child->removeFromParent();
    parent->addChild(child);  // removed, it may be added again
    Sprite* s = sprite(4, 4);
    scene->addChild(s);
    s->runAction(Animate::create(Animation::createWithSpriteFrames({s->getSpriteFrame()}, 0.05)));
    Director::getInstance()->replaceScene(Scene::create());
    frames(5);
    EXPECT_TRUE(recorder.messages.empty());
}

#ifdef NDEBUG
TEST_F(AssertTest, ReleaseBuildsLogTheFailureAndGoOn) {
    Node* n = Node::create();
    scene->addChild(n);
    n->addChild(n);
    ASSERT_EQ(Log::instance().lines().size(), 1u);
    const std::string& line = Log::instance().lines()[0];
    // rfind with position 0 can match only at the start of the line, so this is a prefix test. The
    // source location follows the prefix and is checked by file name alone, as its line number may
    // move.
    EXPECT_EQ(line.rfind("assertion failed: addChild: a node cannot be its own child (child != this) at ", 0), 0u)
        << line;
    EXPECT_NE(line.find("node.cpp:"), std::string::npos) << line;
}
#else
TEST_F(AssertTest, DebugBuildsAbortWithTheMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so the abort ends that process and the test run goes
    // on. The pattern is matched against what the child wrote to standard error.
    EXPECT_DEATH(
        {
            Node* n = Node::create();
            scene->addChild(n);
            n->addChild(n);
        },
        "assertion failed: addChild: a node cannot be its own child");
}
#endif
