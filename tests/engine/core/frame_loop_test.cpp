/*
 * Follows input from its sources through the frame loop, past the director's touch and key
 * filters, to the scene's listeners. The fixture notes each touch the scene gets as a line of
 * text, so a test can compare whole histories, frame numbers included. Filters are asked before
 * the scene and can take an input for themselves. A fade silences the scene but not the filters.
 */
#include "engine/frame_loop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// The position may be left out for events that have none. Live input uses just the event part of
// the result, so the frame given there has no effect.
ScriptedInput at(uint64_t frame, InputEvent::Kind kind, int id, Vec2 p = {}) {
    ScriptedInput in;
    in.frame = frame;
    in.event.kind = kind;
    in.event.id = id;
    in.event.position = p;
    return in;
}

}  // namespace

class FrameLoopTest : public EngineTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the listener is attached to the scene it provides.
        EngineTest::SetUp();
        // A listener that writes down every touch the scene gets: "frame phase id x y".
        auto listener = EventListenerTouchOneByOne::create();
        auto note = [this](const char* phase, Touch* t) {
            char line[96];
            std::snprintf(line, sizeof line, "%llu %s %d %.3f %.3f",
                          static_cast<unsigned long long>(Director::getInstance()->getTotalFrames()), phase, t->getId(),
                          t->getLocation().x, t->getLocation().y);
            seen.emplace_back(line);
        };
        listener->onTouchBegan = [note](Touch* t, Event*) {
            note("down", t);
            return true;
        };
        listener->onTouchMoved = [note](Touch* t, Event*) { note("move", t); };
        listener->onTouchEnded = [note](Touch* t, Event*) { note("up", t); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    }
    void TearDown() override {
        // The tests' filters refer to local variables of the test body, which are gone by now.
        // They are cleared before anything else in the teardown can call them.
        Director::getInstance()->setTouchFilter(nullptr);
        Director::getInstance()->setKeyFilter(nullptr);
        EngineTest::TearDown();
    }
    std::vector<std::string> seen;
};

TEST_F(FrameLoopTest, SourcesFeedTheirFrameLiveFirstAndWaitWhileTheLoopIsStopped) {
    ScriptedSource script({at(2, InputEvent::Kind::Down, 1, {10, 10}), at(4, InputEvent::Kind::Up, 1, {10, 10})});
    LiveSource live;
    FrameLoop loop;
    // The live source is added first, and frame 2 delivers its touch ahead of the script's.
    loop.addSource(live);
    loop.addSource(script);
    std::vector<ScriptedInput> recorded;
    loop.setRecorder([&](const ScriptedInput& in) { recorded.push_back(in); });

    EXPECT_TRUE(loop.runFrame());
    // The slightly uneven position shows the rounding: the scene and the recording both get 20 and
    // 31.
    live.push(at(0, InputEvent::Kind::Down, 2, {20.004f, 30.996f}).event);
    EXPECT_TRUE(loop.runFrame());  // frame 2: the live touch, then the script's
    Director::getInstance()->stopAnimation();
    live.push(at(0, InputEvent::Kind::Up, 2, {20, 31}).event);
    // A stopped loop runs no frame and does not raise the frame number, so the script's entry for
    // frame 4 is neither used up nor late. The live event waits in its source.
    EXPECT_FALSE(loop.runFrame());
    EXPECT_FALSE(loop.runFrame());
    Director::getInstance()->startAnimation();
    EXPECT_TRUE(loop.runFrame());  // frame 3: the live end kept while stopped
    EXPECT_TRUE(loop.runFrame());  // frame 4: the script's end
    EXPECT_EQ(seen, (std::vector<std::string>{"2 down 2 20.000 31.000", "2 down 1 10.000 10.000",
                                              "3 up 2 20.000 31.000", "4 up 1 10.000 10.000"}));
    // The recording holds what the scene got, rounded, with the frame that got it.
    std::vector<std::string> lines;
    for (const ScriptedInput& in : recorded) lines.push_back(formatInputLine(in));
    EXPECT_EQ(lines, (std::vector<std::string>{"2 down 2 20 31", "2 down 1 10 10", "3 up 2 20 31", "4 up 1 10 10"}));
}

TEST_F(FrameLoopTest, TouchesTheFilterTakesNeverReachTheSceneNorDoTheirMovesAndEnds) {
    // Something drawn above the game covers x < 100.
    std::vector<Vec2> offered;
    Director::getInstance()->setTouchFilter([&](Vec2 p) {
        offered.push_back(p);
        return p.x < 100;
    });
    driver.schedule(at(1, InputEvent::Kind::Down, 1, {50, 50}));   // taken
    driver.schedule(at(1, InputEvent::Kind::Down, 2, {500, 50}));  // the game's
    // The filter is asked once, at the touch-down, and the answer holds for the whole touch. At x
    // = 600 this move is outside the covered area and is still withheld.
    driver.schedule(at(2, InputEvent::Kind::Move, 1, {600, 50}));  // follows its down: taken
    driver.schedule(at(2, InputEvent::Kind::Move, 2, {550, 50}));
    driver.schedule(at(3, InputEvent::Kind::Up, 1, {600, 50}));
    driver.schedule(at(3, InputEvent::Kind::Up, 2, {550, 50}));
    // The earlier touch ended in frame 3, so its id is free and the filter is asked anew; 700 is
    // outside, and the scene gets it.
    driver.schedule(at(4, InputEvent::Kind::Down, 1, {700, 50}));  // a new touch with the same id
    frames(4);
    EXPECT_EQ(seen, (std::vector<std::string>{"1 down 2 500.000 50.000", "2 move 2 550.000 50.000",
                                              "3 up 2 550.000 50.000", "4 down 1 700.000 50.000"}));
    EXPECT_EQ(offered.size(), 3u);  // touch-downs only
}

TEST_F(FrameLoopTest, TheFilterSeesTouchesDuringAFadeWhenNoSceneDoes) {
    int offered = 0;
    Director::getInstance()->setTouchFilter([&](Vec2) {
        ++offered;
        // The filter declines the touch, so the scene's silence below comes from the fade alone.
        return false;
    });
    Director::getInstance()->replaceScene(Scene::create(), 1.0);
    driver.tap(1, {500, 500});
    frames(2);
    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(seen.empty());
}

TEST_F(FrameLoopTest, KeysTheFilterTakesNeverReachTheScene) {
    std::vector<int> heard;
    auto keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode code, Event*) { heard.push_back(static_cast<int>(code)); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    // Something above the game takes the first back key only, and sees keys during a fade too.
    std::vector<int> offered;
    bool covering = true;
    // The filter is asked about every released key, whether or not it takes it; offered lists them
    // all, while heard lists what got through to the scene.
    Director::getInstance()->setKeyFilter([&](KeyCode code) {
        offered.push_back(static_cast<int>(code));
        const bool takes = covering && code == KeyCode::KEY_BACK;
        if (takes) covering = false;
        return takes;
    });
    // 6 is the back key's code: this first one is taken, which also ends the covering.
    driver.keyReleased(6);
    frames(1);
    driver.keyReleased(59);
    driver.keyReleased(6);
    frames(1);
    // 59 passes because it is not the back key, and the second 6 because nothing covers the scene
    // any longer.
    EXPECT_EQ(heard, (std::vector<int>{59, 6}));
    Director::getInstance()->replaceScene(Scene::create(), 1.0);
    // The fade lasts 60 frames, so the next key arrives while it is running: the filter gets it as
    // its fourth, and heard stays at two.
    frames(1);
    driver.keyReleased(6);
    frames(1);
    EXPECT_EQ(offered, (std::vector<int>{6, 59, 6, 6}));
    EXPECT_EQ(heard.size(), 2u);
}
