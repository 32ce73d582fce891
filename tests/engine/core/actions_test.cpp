/*
 * Pins the timing of actions to exact frames of a sixtieth of a second: a test starts actions on a
 * node, runs a counted number of frames through the fixture, and compares position, scale, picture
 * or a closure's mark. Many checks sit one frame before and on the expected frame, so an action
 * ending a frame early or late fails. The later tests cover how actions end: by tag, from inside
 * their own closure, by removal of the node, or not at all while the node is outside the running
 * scene.
 */
#include "engine/actions.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/animate.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

class ActionsTest : public EngineTest {
protected:
    // Adding the node to the scene matters: actions of a node outside the running scene do not
    // advance. The scene also keeps the node alive across frames, so the raw pointer can be used
    // throughout the test.
    Node* node() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
};

TEST_F(ActionsTest, IntervalLastsRoundedDurationTimesSixtyFrames) {
    struct Case {
        double seconds;
        int frames;
    };
    // The case of 0.06 s is the one that needs rounding: 0.06 * 60 = 3.6, so it ends on frame 4.
    // The others are whole frame counts that floating point can miss by a hair, such as 0.3 * 60 =
    // 18.
    for (Case c : {Case{0.3, 18}, Case{0.1, 6}, Case{0.06, 4}, Case{1.0, 60}, Case{0.05, 3}}) {
        Node* n = node();
        bool done = false;
        n->runAction(Sequence::create(DelayTime::create(c.seconds), CallFunc::create([&] { done = true; })));
        // Stopping one frame short and then stepping once more pins the exact frame. The closure
        // runs in the same step in which the delay before it ends, so it adds no frame of its own.
        frames(c.frames - 1);
        EXPECT_FALSE(done) << c.seconds;
        frames(1);
        EXPECT_TRUE(done) << c.seconds;
    }
}

TEST_F(ActionsTest, MoveByReachesItsEndAfterEighteenFramesAndKeepsOutsideChanges) {
    Node* n = node();
    n->setPosition(500, 128);
    n->runAction(MoveBy::create(0.3, {0, 224}));
    frames(9);
    // Nine of eighteen frames is half the way: 224 / 2 = 112.
    EXPECT_NEAR(n->getPositionY(), 128 + 112, 0.01);
    // Gravity applied by other code between steps stays applied.
    n->setPositionY(n->getPositionY() - 12);
    frames(9);
    // The move adds a step to the current position each frame instead of writing start plus
    // progress. The 12 taken off midway therefore survives: 128 + 224 - 12 = 340.
    EXPECT_NEAR(n->getPositionY(), 128 + 224 - 12, 0.01);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, MoveToStartsFromPositionAtItsStartAndRelativeActionsStack) {
    Node* n = node();
    n->setPosition(100, 0);
    Node* m = node();
    // The two moves and two rotations run at once on one node and add up, since each contributes
    // only its own change. The shorter turn ends after 15 frames and the longer goes on to 30,
    // leaving 90 - 30 = 60 degrees.
    m->runAction(MoveBy::create(0.5, {0, 60}));
    m->runAction(MoveBy::create(0.5, {30, 0}));
    m->runAction(RotateBy::create(0.5, 90));
    m->runAction(RotateBy::create(0.25, -30));
    n->runAction(MoveTo::create(0.5, {200, 0}));
    frames(15);
    // MoveTo runs from 100 to 200 in 30 frames, so frame 15 stands at 150.
    EXPECT_NEAR(n->getPositionX(), 150, 1e-3);
    frames(15);
    EXPECT_NEAR(n->getPositionX(), 200, 1e-3);
    EXPECT_NEAR(m->getPositionX(), 30, 1e-3);
    EXPECT_NEAR(m->getPositionY(), 60, 1e-3);
    EXPECT_NEAR(m->getRotation(), 60, 1e-3);
}

TEST_F(ActionsTest, JumpByRisesToItsHeightAndLandsAtTheOffset) {
    Node* n = node();
    // One jump over 60 frames has its peak at frame 30, with half of the sideways offset covered.
    // The height is back to zero at the end because the offset's y is 0.
    n->runAction(JumpBy::create(1.0, {100, 0}, 50, 1));
    frames(30);
    EXPECT_NEAR(n->getPositionY(), 50, 0.1);
    EXPECT_NEAR(n->getPositionX(), 50, 0.1);
    frames(30);
    EXPECT_NEAR(n->getPositionY(), 0, 1e-3);
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
}

TEST_F(ActionsTest, ScaleToEndsAtTheTargetScale) {
    Node* n = node();
    n->setScale(2);
    // The axes go to their targets separately from the common start of 2: x shrinks to 1 while y
    // grows to 6.5, over 12 frames.
    n->runAction(ScaleTo::create(0.2, 1, 6.5));
    frames(12);
    EXPECT_FLOAT_EQ(n->getScaleX(), 1);
    EXPECT_FLOAT_EQ(n->getScaleY(), 6.5);
}

TEST_F(ActionsTest, SequenceCarriesLeftoverTimeAndRunsInstantActionsWhenReached) {
    Node* n = node();
    std::vector<std::pair<std::string, uint64_t>> seen;
    // Each marker notes its label with the frame number at the moment it runs, so both order and
    // timing can be checked.
    auto mark = [&](std::string what) {
        return CallFunc::create(
            [&seen, what] { seen.emplace_back(what, engine::Director::getInstance()->getTotalFrames()); });
    };
    // 0.025 s is a frame and a half: the half left over runs into the next delay, so the
    // two delays together end after exactly 3 frames.
    n->runAction(
        Sequence::create(mark("start"), DelayTime::create(0.025), mark("mid"), DelayTime::create(0.025), mark("end")));
    // Frame 2 reaches 0.0333 s, ending the first delay with 0.0083 s to spare. With that carried
    // over, the second ends in frame 3; dropping it would push the end to frame 4, which is still
    // run here so that the mark would show up with the wrong number.
    frames(4);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("start"), uint64_t{1}));
    EXPECT_EQ(seen[1], std::make_pair(std::string("mid"), uint64_t{2}));
    EXPECT_EQ(seen[2], std::make_pair(std::string("end"), uint64_t{3}));
}

TEST_F(ActionsTest, ActionStartedInFrameKIsFirstSteppedInFrameKPlusOne) {
    // The intro case: 0.7 s of steps started by a touch in frame 1 ends in frame 43, and a
    // per-frame callback asked for then is first called in frame 44.
    struct Probe : Node {
        uint64_t firstCall = 0;
        void update(float) override {
            // Frame numbers begin at 1 here, so zero can stand for not called yet.
            if (!firstCall) firstCall = Director::getInstance()->getTotalFrames();
        }
    };
    Probe* probe = makeNode<Probe>();
    scene->addChild(probe);
    uint64_t introEnd = 0;
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        std::vector<ActionPtr> steps;
        // Seven delays of 0.1 s are 42 frames. Started in frame 1 and first stepped in frame 2,
        // they end in frame 43; summing seven separate delays also checks that rounding errors do
        // not add a frame.
        for (int i = 0; i < 7; ++i) steps.push_back(DelayTime::create(0.1));
        steps.push_back(CallFunc::create([&] {
            introEnd = Director::getInstance()->getTotalFrames();
            probe->scheduleUpdate();
        }));
        probe->runAction(Sequence::create(std::move(steps)));
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, probe);
    driver.touchDown(0, {10, 10});
    frames(50);
    EXPECT_EQ(introEnd, 43u);
    EXPECT_EQ(probe->firstCall, 44u);
}

TEST_F(ActionsTest, RepeatForeverRestartsWithCarriedTime) {
    Node* n = node();
    int rounds = 0;
    n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.05), CallFunc::create([&] { ++rounds; }))));
    frames(30);  // 0.5 s: ten rounds of 0.05 s
    EXPECT_EQ(rounds, 10);
    frames(30);
    EXPECT_EQ(rounds, 20);
    // Restarting reuses the one running action; rounds do not pile up on the node.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

// How many frames each picture stays, from the first change on, over `frameCount` frames.
// The first and last runs are cut by the window and left out.
std::vector<int> pictureRuns(Sprite* sprite, int frameCount, const std::function<int(int)>& frames) {
    std::vector<std::string> shown;
    for (int i = 0; i < frameCount; ++i) {
        frames(1);
        shown.push_back(sprite->getPictureName());
    }
    std::vector<int> runs;
    for (size_t i = 1, start = 0; i < shown.size(); ++i) {
        if (shown[i] == shown[i - 1]) continue;
        // A start of 0 means the run began before the window, so its length is unknown. For
        // pictures A A B B B C, the change at index 2 is skipped, the one at index 5 records 5 - 2
        // = 3, and C is never recorded as no change follows it.
        if (start > 0) runs.push_back(static_cast<int>(i - start));
        start = i;
    }
    return runs;
}

TEST_F(ActionsTest, RepeatForeverRestartsInTheFrameItsRoundEnds) {
    // A round that ends with no time left over starts the next one in the same frame, so
    // every picture of a loop stays its whole time, round after round.
    std::vector<std::string> hearts;
    for (int i = 1; i <= 4; ++i) hearts.push_back(picture("heart" + std::to_string(i) + ".png", 4, 4));
    std::vector<SpriteFramePtr> fires;
    for (int i = 1; i <= 4; ++i) {
        std::string name = picture("fire" + std::to_string(i) + ".png", 4, 4);
        fires.push_back(SpriteFrame::wholeTexture(TextureCache::instance().get(name), name));
    }
    struct Case {
        const char* what;
        // The loop is built per sprite because the closures have to capture the sprite they
        // change.
        std::function<ActionPtr(Sprite*)> loop;
        int framesEach;
    };
    const Case cases[] = {
        {"four pictures set by closures, 0.2 s apart",
         [&](Sprite* s) {
             auto show = [s](const std::string& p) { return CallFunc::create([s, p] { s->setTexture(p); }); };
             return RepeatForever::create(
                 Sequence::create(show(hearts[1]), DelayTime::create(0.2), show(hearts[2]), DelayTime::create(0.2),
                                  show(hearts[3]), DelayTime::create(0.2), show(hearts[0]), DelayTime::create(0.2)));
         },
         12},
        {"a frame animation of 0.05 s a frame",
         [&](Sprite*) {
             return RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(fires, 0.05)));
         },
         3},
    };
    for (const Case& c : cases) {
        Sprite* s = Sprite::create(hearts[0]);
        scene->addChild(s);
        s->runAction(c.loop(s));
        // Five rounds of four pictures: 240 frames at 12 frames each, 60 frames at 3 each.
        std::vector<int> runs = pictureRuns(s, 5 * 4 * c.framesEach, [this](int n) { return frames(n); });
        // Without a minimum, an empty list of runs would equal the empty expected list below and
        // the case would pass with nothing measured.
        ASSERT_GE(runs.size(), 12u) << c.what;
        EXPECT_EQ(runs, std::vector<int>(runs.size(), c.framesEach)) << c.what;
        s->removeFromParent();
    }
}

TEST_F(ActionsTest, TagsFindAndStopActions) {
    Node* n = node();
    // runAction hands back the action, so a tag can be set after it has started.
    Action* jump = n->runAction(MoveBy::create(1, {0, 100}));
    jump->setTag(105);
    n->runAction(RepeatForever::create(DelayTime::create(0.1)))->setTag(999);
    EXPECT_TRUE(n->isRunningAction(105));
    EXPECT_EQ(n->getActionByTag(999)->getTag(), 999);
    EXPECT_EQ(n->getActionByTag(555), nullptr);
    frames(6);
    n->stopActionByTag(105);
    EXPECT_FALSE(n->isRunningAction(105));
    EXPECT_TRUE(n->isRunningAction(999));
    float y = n->getPositionY();
    frames(10);
    EXPECT_FLOAT_EQ(n->getPositionY(), y);  // a stopped move moves nothing more
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ClosureStoppingItsOwnSequenceEndsItAtOnce) {
    Node* n = node();
    bool after = false;
    // The first closure stops the very sequence that is being stepped. The second would be due in
    // the same frame, as neither takes time, so the sequence has to notice the stop before moving
    // on to its next part.
    n->runAction(
        Sequence::create(CallFunc::create([n] { n->stopAllActions(); }), CallFunc::create([&] { after = true; })));
    frames(3);
    EXPECT_FALSE(after);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RemovingNodeWithCleanupWhileItsActionRunsIsSafe) {
    Node* parent = node();
    Node* child = Node::create();
    parent->addChild(child);
    bool ran = false;
    child->runAction(Sequence::create(DelayTime::create(0.1), CallFunc::create([&] { ran = true; })));
    child->runAction(
        Sequence::create(DelayTime::create(0.05), RemoveSelf::create(), CallFunc::create([&] { ran = true; })));
    // Two frames are short of both delays, 3 and 6 frames long, so both sequences are still
    // waiting when the parent goes.
    frames(2);
    parent->removeFromParentAndCleanup(true);           // the child's actions end with it
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);  // still valid memory during this frame
    frames(10);
    EXPECT_FALSE(ran);
}

TEST_F(ActionsTest, RemoveSelfInsideSequenceRemovesTheNode) {
    Node* n = node();
    n->runAction(Sequence::create(DelayTime::create(0.1), RemoveSelf::create()));
    frames(6);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ActionsTest, ActionsOfFrozenOrDetachedNodesWait) {
    Node* loose = Node::create();
    auto keep = loose->shared_from_this();  // outlives the release pool while detached
    loose->runAction(MoveBy::create(0.1, {10, 0}));
    frames(6);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 0);  // not in the running scene yet
    // Waiting used up none of the action's time: the move still needs its full 6 frames after the
    // node joins the scene.
    scene->addChild(loose);
    frames(6);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 10);
}
