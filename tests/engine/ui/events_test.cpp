/*
 * Sends touches and key releases into a scene and checks which listeners hear them, and in what
 * order. Recorders, a button, a menu and a keyboard listener hang on layers whose z decides who is
 * asked first. Each test feeds the driver, runs frames and only then compares. The callbacks write
 * to locals of the test, so frames that deliver input must run while those locals live.
 */
#include <gtest/gtest.h>

#include "engine/button.h"
#include "engine/menu.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {
// A layer-wide touch listener that records what reaches it.
struct Recorder {
    // Listeners attached through one recorder share this list, so it also shows the order between
    // them, as in "front began 0", "back began 0".
    std::vector<std::string> seen;
    // claim is what onTouchBegan returns: true makes the listener follow the touch and get its
    // moved, ended and cancelled events. swallow counts only together with a claim; a listener
    // that swallows but returns false still lets the touch go on to those below.
    std::shared_ptr<EventListenerTouchOneByOne> attach(Node* node, const std::string& name, bool claim, bool swallow) {
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch* t, Event*) {
            seen.push_back(name + " began " + std::to_string(t->getId()));
            return claim;
        };
        l->onTouchMoved = [this, name](Touch* t, Event*) {
            seen.push_back(name + " moved " + std::to_string(t->getId()));
        };
        l->onTouchEnded = [this, name](Touch* t, Event*) {
            seen.push_back(name + " ended " + std::to_string(t->getId()));
        };
        l->onTouchCancelled = [this, name](Touch* t, Event*) {
            seen.push_back(name + " cancelled " + std::to_string(t->getId()));
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
};
}  // namespace

class EventsTest : public EngineTest {
protected:
    Layer* layer(int z) {
        Layer* l = Layer::create();
        scene->addChild(l, z);
        return l;
    }
};

TEST_F(EventsTest, TopmostListenerIsAskedFirstAndSwallowingStopsTheRest) {
    Recorder r;
    Layer* back = layer(0);
    Layer* front = layer(1);
    r.attach(back, "back", true, true);
    r.attach(front, "front", true, false);  // claims without swallowing
    driver.touchDown(0, {10, 10});
    frames(1);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"front began 0", "back began 0"}));

    // Touch 0 is still down, so this round uses id 1 and an empty recorder. The listeners of r
    // stay attached, but top is asked before them.
    Recorder s;
    Layer* top = layer(2);
    s.attach(top, "top", true, true);
    s.attach(front, "front", true, true);
    driver.touchDown(1, {10, 10});
    frames(1);
    EXPECT_EQ(s.seen, (std::vector<std::string>{"top began 1"}));
}

TEST_F(EventsTest, MovedAndEndedReachOnlyTheClaimerAndTouchIdsAreSeparate) {
    Recorder r;
    Layer* back = layer(0);
    Layer* front = layer(1);
    r.attach(back, "back", true, true);
    r.attach(front, "front", false, true);  // looks, never claims
    driver.touchDown(0, {10, 10});
    driver.touchDown(1, {20, 20});
    frames(1);
    driver.touchMove(1, {21, 21});
    driver.touchUp(0, {10, 10});
    driver.touchCancel(1, {21, 21});
    frames(1);
    driver.touchMove(0, {30, 30});  // after its end: nobody follows touch 0 any more
    frames(1);
    // front swallows but returns false, so back hears both touches begin and claims them. From
    // there each id runs on its own: 1 moves, 0 ends, 1 is cancelled, in the order sent.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"front began 0", "back began 0", "front began 1", "back began 1",
                                                "back moved 1", "back ended 0", "back cancelled 1"}));
}

TEST_F(EventsTest, DisabledOrHiddenButtonLetsTheTouchThroughToTheLayerBelow) {
    Recorder r;
    Layer* game = layer(0);
    r.attach(game, "layer", true, true);
    Button* jump = Button::create(picture("jump.png", 120, 120));
    // The 120 by 120 picture centred on (100, 68) covers x 40 to 160 and y 8 to 128, so (159, 127)
    // below is just inside and (600, 400) is outside.
    jump->setPosition(100, 68);
    game->addChild(jump, 4);
    std::vector<Button::TouchEventType> events;
    int clicks = 0;
    jump->addTouchEventListener([&](Button*, Button::TouchEventType t) { events.push_back(t); });
    jump->addClickEventListener([&](Button*) { ++clicks; });

    jump->setEnabled(false);
    driver.tap(0, {100, 68});
    frames(2);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"layer began 0", "layer ended 0"}));
    EXPECT_TRUE(events.empty());

    jump->setEnabled(true);
    game->setVisible(false);  // a hidden ancestor hides the button too
    driver.tap(0, {100, 68});
    frames(2);
    EXPECT_TRUE(events.empty());

    game->setVisible(true);
    // Drops the two lines left by the tap on the disabled button, so the list shows only whether
    // the next tap gets past the enabled one.
    r.seen.clear();
    driver.tap(0, {159, 127});  // the bounding box's corner counts
    frames(2);
    EXPECT_TRUE(r.seen.empty());
    EXPECT_EQ(events,
              (std::vector<Button::TouchEventType>{Button::TouchEventType::BEGAN, Button::TouchEventType::ENDED}));
    EXPECT_EQ(clicks, 1);

    events.clear();
    driver.touchDown(0, {100, 68});
    frames(1);
    driver.touchUp(0, {600, 400});  // released outside: cancelled, no click
    frames(1);
    EXPECT_EQ(events,
              (std::vector<Button::TouchEventType>{Button::TouchEventType::BEGAN, Button::TouchEventType::CANCELED}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventsTest, KeyReleasedReachesKeyboardListeners) {
    Layer* l = layer(0);
    std::vector<int> codes;
    auto k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](KeyCode c, Event*) { codes.push_back(static_cast<int>(c)); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, l);
    driver.keyReleased(6);
    driver.keyReleased(59);
    frames(1);
    EXPECT_EQ(codes, (std::vector<int>{6, 59}));
    l->removeFromParent();  // clean-up ends the listener
    driver.keyReleased(6);
    frames(1);
    EXPECT_EQ(codes.size(), 2u);
}

TEST_F(EventsTest, TextMenuActivatesTheItemTouchedAndReleased) {
    Layer* l = layer(0);
    std::vector<std::string> chosen;
    Sprite* playLabel = Sprite::create(picture("label-play.png", 80, 30));
    Sprite* quitLabel = Sprite::create(picture("label-quit.png", 80, 30));
    MenuItem* play = MenuItem::createWithLabel(playLabel, [&](MenuItem*) { chosen.push_back("play"); });
    MenuItem* quit = MenuItem::createWithLabel(quitLabel, [&](MenuItem*) { chosen.push_back("quit"); });
    Menu* menu = Menu::create({play, quit});
    menu->setPosition(640, 360);
    // Two labels 30 high with 20 between them have centres 50 apart, 25 either side of y 360: play
    // at 385 and quit at 335, where the taps go.
    menu->alignItemsVerticallyWithPadding(20);
    l->addChild(menu);
    // Items stack around the menu's position: play above, quit below.
    driver.tap(0, {640, 385});
    frames(2);
    driver.tap(0, {640, 335});
    frames(2);
    driver.touchDown(0, {640, 385});
    frames(1);
    driver.touchUp(0, {640, 335});  // began on one item, ended on another: nothing
    frames(1);
    quit->setEnabled(false);
    driver.tap(0, {640, 335});
    frames(2);
    // One "play" and one "quit" come from the first two taps; the two later gestures must add
    // nothing.
    EXPECT_EQ(chosen, (std::vector<std::string>{"play", "quit"}));
}
