// The game inside the page, driven the way the page's script drives it: the page's clock,
// touches in the canvas's device pixels, keys of the key table, the tab hidden and shown.
// Each test is a process of its own (the application launches once a process).

#include "page_app.h"

#include <gtest/gtest.h>

#include "Gameplay.h"
#include "SceneTable.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/node.h"
#include "engine/software_canvas.h"
#include "engine/view.h"
#include "temp_dir.h"

namespace {

using Kind = engine::InputEvent::Kind;

struct Page {
    explicit Page(std::vector<std::string> args, int width = 1280, int height = 720)
        : app(withSeed(std::move(args)), KAVAROO_ASSETS_DIR, data.path().string(), {}) {
        app.launch(width, height);
    }
    static std::vector<std::string> withSeed(std::vector<std::string> args) {
        args.insert(args.end(), {"--seed", "7"});
        return args;
    }
    std::string scene() const { return screenClassName(engine::Director::getInstance()->getRunningScene()); }
    // A finger at a design point, as the page sends it: in the canvas's pixels.
    void touch(Kind kind, int pointerId, engine::Vec2 design) {
        const engine::Vec2 p = engine::Director::getInstance()->getOpenGLView()->designToWindow(design);
        app.pointer(kind, pointerId, false, 0, p.x, p.y);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(app.step());
    }
    // The runner's intro, passed with a tap as a player does; the run then waits for the pedal.
    void passIntro() {
        frames(2);
        touch(Kind::Down, 1, {640, 400});
        frames(1);
        touch(Kind::Up, 1, {640, 400});
        frames(60);
    }
    testsupport::TempDir data{"page"};
    web::PageApp app;
};

constexpr double kFrameMs = 1000.0 / 60.0;

TEST(PageApp, StepsSixtyTimesASecondOfThePageClockAndLetsGoOfTimeItCannotCatchUp) {
    Page page({"--start", "runner"});
    struct Tick {
        double atMs;
        unsigned long long framesAfter;
        bool drew;
    };
    const Tick ticks[] = {
        {1000.0, 1, true},                    // the first frame runs at once
        {1000.0, 1, false},                   // the same instant: nothing to step, nothing drawn
        {1000.0 + kFrameMs * 0.5, 1, false},  // half a frame's time
        {1000.0 + kFrameMs * 1.01, 2, true},
        {1000.0 + kFrameMs * 4.02, 5, true},  // a slow display: three steps before one drawing
        {3000.0, 10, true},                   // two seconds behind: five steps, the rest let go
        {3000.0 + kFrameMs * 1.01, 11, true},
        {2000.0, 11, false},  // a clock going back steps nothing
    };
    for (const Tick& t : ticks) {
        EXPECT_EQ(page.app.tick(t.atMs), t.drew) << "at " << t.atMs << " ms";
        EXPECT_EQ(page.app.framesRun(), t.framesAfter) << "at " << t.atMs << " ms";
    }
}

TEST(PageApp, StopsSteppingAfterTheFramesOfTheAddressAndKeepsShowingTheLast) {
    Page page({"--start", "runner", "--frames", "3"});
    for (int i = 0; i < 20; ++i) page.app.tick(1000.0 + i * kFrameMs);
    EXPECT_EQ(page.app.framesRun(), 3u);
    EXPECT_TRUE(page.app.finished());
    EXPECT_FALSE(page.app.step());
    ASSERT_NE(page.app.pixels(), nullptr);
    EXPECT_EQ(page.app.summary().rfind("{\"frames\":3,\"scene\":\"Gameplay\"", 0), 0u) << page.app.summary();
}

TEST(PageApp, AHiddenTabRunsNoFramesPausesTheSoundAndComesBackPausedWithoutTheHiddenTime) {
    auto recording = std::make_unique<engine::RecordingAudio>();
    engine::RecordingAudio* audio = recording.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(recording));
    Page page({"--start", "runner"});
    page.app.tick(0);
    page.app.tick(kFrameMs * 1.01);
    ASSERT_EQ(page.app.framesRun(), 2u);

    page.app.setHidden(true);
    EXPECT_EQ(audio->count("pauseAll"), 1);
    for (int i = 2; i < 200; ++i) EXPECT_FALSE(page.app.tick(i * kFrameMs));
    EXPECT_EQ(page.app.framesRun(), 2u);

    // A run comes back paused, under the notice, until a key plays on.
    page.app.setHidden(false);
    EXPECT_TRUE(page.app.paused());
    EXPECT_EQ(audio->count("resumeAll"), 0);
    page.app.tick(300 * kFrameMs);
    EXPECT_EQ(page.app.framesRun(), 2u);
    page.app.key(shell::Key::Right, true, false);
    page.app.key(shell::Key::Right, false, false);
    EXPECT_EQ(audio->count("resumeAll"), 1);
    EXPECT_TRUE(page.app.tick(301.01 * kFrameMs));
    EXPECT_EQ(page.app.framesRun(), 3u) << "one frame, not the hidden seconds";
}

// An output of its own, as WebGL is: it counts what it was asked to show.
struct CountingOutput : shell::ScreenOutput {
    bool show(const engine::GLView& view, const DrawScreen& draw) override {
        engine::SoftwareCanvas canvas(static_cast<int>(view.getFrameSize().width),
                                      static_cast<int>(view.getFrameSize().height));
        canvas.beginFrame({0, 0, 0, 255});
        draw(canvas);
        canvas.endFrame();
        ++shown;
        width = canvas.width();
        return !sameAsShown;
    }
    void invalidate() override { ++invalidated; }
    int shown = 0, invalidated = 0, width = 0;
    bool sameAsShown = false;
};

// It is drawn into at the view's size, a frame like the one shown counts as nothing drawn, and
// while it has lost its context the game stands still.
TEST(PageApp, AnotherOutputDrawsTheScreenAndWhileItIsLostTheRunStandsStill) {
    Page page({"--start", "runner"}, 2402, 1082);
    auto owned = std::make_unique<CountingOutput>();
    CountingOutput* out = owned.get();
    page.app.useOutput(std::move(owned));
    EXPECT_EQ(out->invalidated, 1) << "a new output shows nothing yet";
    EXPECT_TRUE(page.app.tick(0));
    EXPECT_EQ(out->shown, 1);
    EXPECT_EQ(out->width, 2402);
    EXPECT_EQ(page.app.pixels(), nullptr) << "no software picture to copy";
    out->sameAsShown = true;
    EXPECT_FALSE(page.app.tick(kFrameMs * 1.01)) << "stepped, but nothing new shows";
    EXPECT_EQ(page.app.framesRun(), 2u);
    out->sameAsShown = false;

    page.app.setOutputLost(true);
    for (int i = 2; i < 100; ++i) EXPECT_FALSE(page.app.tick(i * kFrameMs));
    EXPECT_FALSE(page.app.step());
    EXPECT_EQ(page.app.framesRun(), 2u);
    EXPECT_EQ(out->shown, 2) << "nothing drawn into a lost context";

    page.app.setOutputLost(false);
    EXPECT_GE(out->invalidated, 2) << "the restored context shows nothing yet";
    EXPECT_TRUE(page.app.tick(600 * kFrameMs));
    EXPECT_EQ(page.app.framesRun(), 3u) << "one frame, not the seconds away";
    EXPECT_EQ(out->shown, 3);
}

// Handed over when no frame runs any more (frames=0): the next tick still shows the screen there.
TEST(PageApp, AnOutputHandedOverShowsTheScreenAtTheNextTickEvenWithNoFrameToRun) {
    Page page({"--start", "runner", "--frames", "0"});
    auto owned = std::make_unique<CountingOutput>();
    CountingOutput* out = owned.get();
    page.app.useOutput(std::move(owned));
    EXPECT_TRUE(page.app.tick(0));
    EXPECT_EQ(page.app.framesRun(), 0u);
    EXPECT_EQ(out->shown, 1);
    EXPECT_FALSE(page.app.tick(kFrameMs * 1.01)) << "then only when something changes";
}

// A phone's screen of another shape than the design area: the page's touches are in its
// pixels, and the view takes them to the game's buttons wherever the view puts them.
TEST(PageApp, ATapInTheCanvasPixelsOfThePlayButtonStartsARunOnAPhonesScreen) {
    Page page({"--start", "home"}, 2400, 1080);
    page.frames(2);
    ASSERT_EQ(page.scene(), "Homepage");
    page.touch(Kind::Down, 1, {640, 300});
    page.frames(1);
    page.touch(Kind::Up, 1, {640, 300});
    page.frames(40);  // the fade into the runner
    EXPECT_EQ(page.scene(), "Gameplay");
}

// The browser's pointers become the touches a desktop window makes: the mouse's left button is
// touch 0, each finger the smallest id from 1 that no finger down has; another mouse button,
// a hovering mouse and a pointer that is not down are no touch at all.
TEST(PageApp, PointersBecomeTheTouchesOfTheMouseAndOfEachFinger) {
    Page page({"--start", "home", "--no-ads"});
    page.frames(2);
    std::vector<std::string> seen;
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
        seen.push_back("began " + std::to_string(t->getId()));
        return true;
    };
    listener->onTouchMoved = [&](engine::Touch* t, engine::Event*) {
        seen.push_back("moved " + std::to_string(t->getId()));
    };
    listener->onTouchEnded = [&](engine::Touch* t, engine::Event*) {
        seen.push_back("ended " + std::to_string(t->getId()));
    };
    engine::Node* top = engine::Node::create();
    engine::Director::getInstance()->getRunningScene()->addChild(top, 1000);
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, top);

    struct Pointer {
        Kind kind;
        long long id;
        bool mouse;
        int button;
        bool touch;
    };
    const Pointer pointers[] = {
        {Kind::Down, 7, true, 2, false},  // the right button
        {Kind::Move, 7, true, 0, false},  // a mouse hovering
        {Kind::Down, 7, true, 0, true},    {Kind::Down, 40, false, 0, true},
        {Kind::Down, 41, false, 0, true},  {Kind::Move, 41, false, 0, true},
        {Kind::Up, 40, false, 0, true},    {Kind::Down, 42, false, 0, true},  // takes the id that finger 40 left
        {Kind::Move, 99, false, 0, false},                                    // a pointer that is not down
        {Kind::Up, 7, true, 0, true},      {Kind::Up, 7, true, 0, false},
    };
    for (const Pointer& p : pointers)
        EXPECT_EQ(page.app.pointer(p.kind, p.id, p.mouse, p.button, 100.0f + static_cast<float>(p.id), 100), p.touch)
            << "pointer " << p.id;
    page.frames(1);
    const std::vector<std::string> touches = {"began 0", "began 1", "began 2", "moved 2",
                                              "ended 1", "began 1", "ended 0"};
    EXPECT_EQ(seen, touches);
}

TEST(PageApp, TheKeyTableHoldsThePedalAndEscapeIsTheBackKey) {
    Page page({"--start", "runner"});
    page.passIntro();
    ASSERT_EQ(Gameplay::Miles, 0);

    page.app.key(shell::Key::Right, true, false);
    page.app.key(shell::Key::Right, true, false);  // a second press of a held key changes nothing
    page.frames(120);
    const int miles = Gameplay::Miles;
    EXPECT_GT(miles, 0);
    page.app.key(shell::Key::Right, false, false);
    page.frames(120);
    EXPECT_LT(Gameplay::Miles - miles, miles / 2) << "the pedal was let go at " << miles << " miles";

    page.app.key(shell::Key::Escape, true, false);
    page.frames(1);
    EXPECT_EQ(page.scene(), "Gameplay") << "the back key counts when it is let go";
    page.app.key(shell::Key::Escape, false, false);
    page.frames(60);
    EXPECT_EQ(page.scene(), "Homepage");
}

// P pauses as on the desktop: no frames, the sound paused, the notice over the last frame; the
// key that resumes (here the pedal's) reaches the game neither as its press nor its release.
TEST(PageApp, PPausesTheRunUnderItsNoticeAndTheKeyThatResumesDoesNotReachTheGame) {
    auto recording = std::make_unique<engine::RecordingAudio>();
    engine::RecordingAudio* audio = recording.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(recording));
    Page page({"--start", "runner"});
    page.passIntro();
    double now = 0;
    page.app.tick(now);
    const std::vector<unsigned char> before(page.app.pixels(), page.app.pixels() + 1280 * 720 * 4);
    const unsigned long long at = page.app.framesRun();

    page.app.key(shell::Key::P, true, false);
    page.app.key(shell::Key::P, false, false);
    EXPECT_TRUE(page.app.paused());
    EXPECT_EQ(audio->count("pauseAll"), 1);
    EXPECT_TRUE(page.app.tick(now += kFrameMs)) << "the notice is drawn at once";
    EXPECT_EQ(page.app.framesRun(), at);
    long darker = 0;  // the veil over the same frame
    for (size_t i = 0; i < before.size(); i += 4) darker += page.app.pixels()[i] < before[i] || before[i] == 0;
    EXPECT_GT(darker, 1280 * 720 * 9 / 10);
    for (int i = 0; i < 120; ++i) EXPECT_FALSE(page.app.tick(now += kFrameMs));
    EXPECT_EQ(page.app.framesRun(), at);

    page.app.key(shell::Key::Right, true, false);  // resumes, and holds no pedal
    EXPECT_FALSE(page.app.paused());
    EXPECT_EQ(audio->count("resumeAll"), 1);
    page.frames(60);
    page.app.key(shell::Key::Right, false, false);
    EXPECT_EQ(Gameplay::Miles, 0) << "the resuming key held the pedal";
    EXPECT_EQ(page.app.framesRun(), at + 60);

    // Paused, hidden and shown again: still paused until a touch resumes; that touch is not a tap.
    page.app.key(shell::Key::P, true, false);
    page.app.setHidden(true);
    page.app.setHidden(false);
    EXPECT_TRUE(page.app.paused());
    EXPECT_EQ(audio->count("resumeAll"), 1);
    page.touch(Kind::Down, 1, {1100, 100});  // the pedal's area
    page.app.key(shell::Key::P, false, false);
    EXPECT_FALSE(page.app.paused());
    page.frames(60);
    page.touch(Kind::Move, 1, {1100, 110});
    page.frames(60);
    EXPECT_EQ(Gameplay::Miles, 0) << "the resuming finger held the pedal";
    page.touch(Kind::Up, 1, {1100, 110});
    page.app.key(shell::Key::Right, true, false);
    page.frames(60);
    EXPECT_GT(Gameplay::Miles, 0) << "the keys work again";
}

// The page takes only what it documents: seed, start, frames, autoplay, screen, log, no-ads.
TEST(PageApp, OptionsThePageDoesNotTakeAreRefused) {
    testsupport::TempDir data{"page"};
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--input", "x.txt"},
                                                 {"--screenshot", "3:x.png"},
                                                 {"--frames", "x"},
                                                 {"--data-dir", "/tmp"},
                                                 {"--assets", "/tmp"},
                                                 {"--inject-events", "x.txt"},
                                                 {"--headless"},
                                                 {"--renderer", "sdl"},
                                                 {"--summary"},
                                                 {"--help"}}) {
        EXPECT_THROW(web::PageApp(args, KAVAROO_ASSETS_DIR, data.path().string(), {}), shell::UsageError) << args[0];
    }
}

// The run's own pause button, on a phone's screen: the run stops under the notice at once,
// and the next tap plays on without reaching the game.
TEST(PageApp, ThePauseButtonPausesTheRunAndTheNextTapPlaysOn) {
    Page page({"--start", "runner"}, 2400, 1080);
    page.passIntro();
    page.touch(Kind::Down, 2, Gameplay::kPauseButtonPosition);
    page.frames(1);
    page.touch(Kind::Up, 2, Gameplay::kPauseButtonPosition);
    EXPECT_TRUE(page.app.step()) << "the frame of the click";
    EXPECT_FALSE(page.app.step()) << "none after it";
    EXPECT_TRUE(page.app.paused());
    const unsigned long long at = page.app.framesRun();
    page.touch(Kind::Down, 3, {1100, 100});  // the pedal's area
    EXPECT_FALSE(page.app.paused());
    page.frames(30);
    page.touch(Kind::Up, 3, {1100, 100});
    EXPECT_EQ(Gameplay::Miles, 0) << "the tap that played on held no pedal";
    EXPECT_EQ(page.app.framesRun(), at + 30);
}
}  // namespace

namespace {

// The page lost the focus (the app switcher, a call): a run stops under the notice, drawn at
// the next tick, and is no run in play until a key plays on; a menu goes on.
TEST(PageApp, ALostFocusPausesARunUnderTheNoticeUntilAKeyPlaysOn) {
    Page page({"--start", "runner"});
    page.passIntro();
    EXPECT_TRUE(page.app.inRun());
    page.app.loseFocus();
    EXPECT_TRUE(page.app.paused());
    EXPECT_FALSE(page.app.inRun()) << "the screen may sleep while paused";
    const unsigned long long at = page.app.framesRun();
    EXPECT_TRUE(page.app.tick(1000.0)) << "the notice is drawn";
    EXPECT_FALSE(page.app.tick(2000.0));
    EXPECT_EQ(page.app.framesRun(), at);
    page.app.key(shell::Key::Right, true, false);
    page.app.key(shell::Key::Right, false, false);
    EXPECT_FALSE(page.app.paused());
    EXPECT_TRUE(page.app.inRun());
}

TEST(PageApp, ALostFocusLeavesTheHomeMenuGoingAndAMenuIsNoRun) {
    Page page({"--start", "home"});
    page.frames(2);
    EXPECT_FALSE(page.app.inRun());
    page.app.loseFocus();
    EXPECT_FALSE(page.app.paused());
    page.frames(1);
}

}  // namespace
