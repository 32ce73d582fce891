// What the window's device events become for the game: touches and the back key.

#include "live_input.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "input_feed.h"
#include "program_runner.h"

using namespace desktop;

namespace {

// Positions are window pixels with y growing downwards. The last argument names the device:
// SDL_TOUCH_MOUSEID there marks a mouse event that SDL made out of a touch.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// Unlike the mouse, a finger's position is a fraction of the window, from 0 to 1 on each axis.
SDL_Event finger(Uint32 type, SDL_FingerID id, float fx, float fy) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = fx;
    e.tfinger.y = fy;
    return e;
}
SDL_Event key(bool down, SDL_Keycode sym, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}
// Carries the same controller id, 7, as padAxis, so that button and axis events in one case come
// from a single pad.
SDL_Event padButton(bool down, Uint8 button) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = 7;
    e.cbutton.button = button;
    return e;
}
// The value is SDL's signed 16-bit range: a stick rests at 0 and goes both ways, a trigger goes
// from 0 up to 32767.
SDL_Event padAxis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 7;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<std::string> delivered;  // script lines without their frame
};

// A 1280 x 720 window showing the design area one unit a pixel; the events of one frame.
std::vector<std::string> deliver(const std::vector<SDL_Event>& events) {
    // The director is one shared instance, so it is reset before and after: no case sees state
    // left by another.
    engine::Director::getInstance()->reset();
    desktoptest::TempDir dir;
    std::vector<std::string> lines;
    {
        // The feed lives in this inner block so that it is destroyed, and its recording with it,
        // before the file is read back below.
        shell::InputFeed feed;
        feed.recordTo(dir / "rec.txt");
        // Takes fractions of the window and turns y over, since design units grow upwards. A click
        // at pixel (100, 620) becomes (100, 720 - 620), which is (100, 100); a finger at (0.25,
        // 0.25) becomes (320, 540).
        LiveInput input(feed, [](float fx, float fy) { return engine::Vec2{fx * 1280, 720 - fy * 720}; });
        input.setWindowSize(1280, 720);
        // All events go in before the single runFrame, so they are delivered in one frame, in the
        // order given.
        for (const SDL_Event& e : events) input.handle(e);
        feed.runFrame();
    }
    std::istringstream in(desktoptest::readFile(dir / "rec.txt"));
    // Drops comment lines and cuts the frame number up to the first space: "1 down 0 100 100"
    // becomes "down 0 100 100".
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line.substr(line.find(' ') + 1));
    engine::Director::getInstance()->reset();
    return lines;
}

class LiveInputCase : public ::testing::TestWithParam<Case> {};

// The comparison is exact in content and order, so an empty expected list means that nothing at
// all may be delivered.
TEST_P(LiveInputCase, DeliversWhatThePlayerMeant) {
    EXPECT_EQ(deliver(GetParam().events), GetParam().delivered);
}

// The mouse is touch 0, fingers count from 1, and keys or pad controls hold touches 101 to 106 at
// fixed points. Finger 9001 gets id 1 and 42 gets 2; once 9001 lifts, id 1 is free and 77 takes
// it. A control held by several sources goes down with the first press and up with the last
// release, so a repeated key press adds no second "down". The back key instead fires on release.
INSTANTIATE_TEST_SUITE_P(
    Events, LiveInputCase,
    ::testing::Values(
        Case{"MouseIsTouchZero",
             {mouseButton(true, 100, 620), mouseMotion(110, 600), mouseButton(false, 120, 600)},
             {"down 0 100 100", "move 0 110 120", "up 0 120 120"}},
        Case{"MouseFromTouchesIsLeftToTheFingers",
             {mouseButton(true, 100, 620, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), mouseMotion(5, 5, SDL_TOUCH_MOUSEID)},
             {}},
        Case{"OtherButtonsAndHoverAreNotTouches", {mouseButton(true, 1, 1, SDL_BUTTON_RIGHT), mouseMotion(3, 3)}, {}},
        Case{"FingersGetSmallIdsOfTheirOwn",
             {finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 42, 0.25f, 0.5f),
              finger(SDL_FINGERUP, 9001, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 77, 0.75f, 0.5f),
              finger(SDL_FINGERMOTION, 42, 0.25f, 0.25f)},
             {"down 1 640 360", "down 2 320 360", "up 1 640 360", "down 1 960 360", "move 2 320 540"}},
        Case{"UnknownFingerMovesAreDropped",
             {finger(SDL_FINGERMOTION, 5, 0.1f, 0.1f), finger(SDL_FINGERUP, 5, 0, 0)},
             {}},
        Case{"BackKeysOnRelease",
             {key(true, SDLK_ESCAPE), key(false, SDLK_ESCAPE), key(false, SDLK_BACKSPACE), key(false, SDLK_AC_BACK)},
             {"key 6", "key 6", "key 6"}},
        Case{"RightArrowHoldsThePedal",
             {key(true, SDLK_RIGHT), key(true, SDLK_RIGHT), key(false, SDLK_RIGHT)},
             {"down 101 1100 100", "up 101 1100 100"}},
        Case{"SpaceAndUpShareTheJumpButton",
             {key(true, SDLK_SPACE), key(true, SDLK_UP), key(false, SDLK_SPACE), key(false, SDLK_UP)},
             {"down 102 100 68", "up 102 100 68"}},
        Case{"DownArrowHoldsDuck", {key(true, SDLK_DOWN), key(false, SDLK_DOWN)}, {"down 103 270 68", "up 103 270 68"}},
        Case{"EnterHoldsTheBridgeButton",
             {key(true, SDLK_RETURN), key(false, SDLK_RETURN)},
             {"down 104 1100 240", "up 104 1100 240"}},
        Case{"HAndRPressTheResultScreensHomeAndRateButtons",
             {key(true, SDLK_h), key(false, SDLK_h), key(true, SDLK_r), key(false, SDLK_r)},
             {"down 105 440 220", "up 105 440 220", "down 106 840 220", "up 106 840 220"}},
        Case{"AltEnterIsNotTheBridge", {key(true, SDLK_RETURN, KMOD_LALT), key(false, SDLK_RETURN, KMOD_LALT)}, {}},
        Case{"OtherKeysDoNothing", {key(true, SDLK_a), key(false, SDLK_a)}, {}},
        Case{"TriggerAndStickHoldThePedal",
             {padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000), padAxis(SDL_CONTROLLER_AXIS_LEFTX, 30000),
              padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0), padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0)},
             {"down 101 1100 100", "up 101 1100 100"}},
        Case{"StickInsideTheDeadZoneIsAtRest",
             {padAxis(SDL_CONTROLLER_AXIS_LEFTX, kStickDeadZone - 1),
              padAxis(SDL_CONTROLLER_AXIS_LEFTY, kStickDeadZone - 1), padAxis(SDL_CONTROLLER_AXIS_LEFTX, -30000)},
             {}},
        Case{"PadButtons",
             {padButton(true, SDL_CONTROLLER_BUTTON_A), padButton(false, SDL_CONTROLLER_BUTTON_A),
              padButton(true, SDL_CONTROLLER_BUTTON_X), padButton(false, SDL_CONTROLLER_BUTTON_X),
              padButton(true, SDL_CONTROLLER_BUTTON_BACK), padButton(false, SDL_CONTROLLER_BUTTON_BACK)},
             {"down 102 100 68", "up 102 100 68", "down 104 1100 240", "up 104 1100 240", "key 6"}},
        Case{"StickDownOrBDucks",
             {padAxis(SDL_CONTROLLER_AXIS_LEFTY, 20000), padButton(true, SDL_CONTROLLER_BUTTON_B),
              padAxis(SDL_CONTROLLER_AXIS_LEFTY, 0), padButton(false, SDL_CONTROLLER_BUTTON_B)},
             {"down 103 270 68", "up 103 270 68"}},
        Case{"KeyAndPadHoldTheSameControlOnce",
             {key(true, SDLK_RIGHT), padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000), key(false, SDLK_RIGHT),
              padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0)},
             {"down 101 1100 100", "up 101 1100 100"}}),
    [](const auto& info) { return std::string(info.param.name); });

// While the director's animation is stopped, runFrame returns false and must neither deliver nor
// lose the waiting event.
TEST(InputFeed, KeepsLiveEventsWhileTheFrameLoopIsStopped) {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    desktoptest::TempDir dir;
    {
        shell::InputFeed feed;
        feed.recordTo(dir / "rec.txt");
        ASSERT_TRUE(feed.runFrame());
        director->stopAnimation();
        engine::InputEvent e;
        e.kind = engine::InputEvent::Kind::Key;
        e.keyCode = 6;
        feed.live(e);
        EXPECT_FALSE(feed.runFrame());
        EXPECT_FALSE(feed.runFrame());
        director->startAnimation();
        EXPECT_TRUE(feed.runFrame());
    }
    // The event belongs to the second frame that ran: the two refused calls use up no frame
    // number. The line breaks on both sides make the whole line match, so a frame such as 12 would
    // not pass.
    EXPECT_NE(desktoptest::readFile(dir / "rec.txt").find("\n2 key 6\n"), std::string::npos)
        << "delivered with the next frame that ran";
    director->reset();
}

TEST(InputFeed, AWatcherMayUnwatchAnotherInItsOwnCall) {
    // The online runs' watcher ends a run's recorder after a frame: the recorder, watched after
    // it, must not be called once it is gone, and watchers added in a call count from the next
    // frame.
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    {
        shell::InputFeed feed;
        std::vector<std::string> calls;
        // Declared before the first watcher because its callback captures it by reference, while
        // the id is known only after the second watch call. Zero stands for "nothing to unwatch",
        // which keeps the callback from removing the same id twice.
        int second = 0;
        const int first = feed.watch({}, [&] {
            calls.push_back("first");
            if (second != 0) {
                feed.unwatch(second);
                second = 0;
            }
        });
        second = feed.watch({}, [&] { calls.push_back("second"); });
        ASSERT_TRUE(feed.runFrame());
        // Watchers run in the order they were added, so the second is removed before its turn and
        // must already be skipped in this same frame.
        EXPECT_EQ(calls, std::vector<std::string>{"first"});
        // With the first watcher gone, whatever is added to the list from here on comes from the
        // one below.
        feed.unwatch(first);
        int self = 0;
        // A watcher may also remove itself while it is running. The id is assigned after the
        // callback is built, hence the capture by reference.
        self = feed.watch({}, [&] {
            calls.push_back("self");
            feed.unwatch(self);
        });
        ASSERT_TRUE(feed.runFrame());
        // The second frame shows that the removal lasted: "self" is recorded once, not twice.
        ASSERT_TRUE(feed.runFrame());
        EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
    }
    director->reset();
}

// Rounded to the nearest hundredth, not cut off: 99.996 becomes 100, where cutting would give
// 99.99. Below zero, -3.005 goes to -3.01, away from zero.
TEST(InputFeed, PositionsAreKeptToAHundredthOfAUnit) {
    EXPECT_FLOAT_EQ(engine::FrameLoop::roundPosition({1100.123f, 99.996f}).x, 1100.12f);
    EXPECT_FLOAT_EQ(engine::FrameLoop::roundPosition({1100.123f, 99.996f}).y, 100.0f);
    EXPECT_FLOAT_EQ(engine::FrameLoop::roundPosition({-3.005f, 0}).x, -3.01f);
}

}  // namespace
