#pragma once
// The game inside the page: what the page's script (web/page/js/) drives through the
// functions of page_exports.cpp. One instance a page.
//
// Frames: the script calls tick() once per animation frame with the page's clock; the game
// steps exactly 60 times a second of that clock, as the desktop window does
// (shell/step_pacer.h), and draws when it stepped. With --frames N (the query's frames=N) the
// page stops stepping after frame N and keeps showing it.
//
// Drawing: the screen (shell/screen_output.h) at the canvas's backing store's size, in device
// pixels, by default drawn by the engine's software renderer into a picture
// (shell::PictureOutput) that the script copies to the canvas, the same pixels as the native
// --screenshot; or by another output the page hands over (WebGL, web/webgl_output.h). A paused
// game shows its last frame under the pause notice. A frame like the one shown costs the
// output nothing, and tick() then says nothing new was drawn.
//
// Runs: the page keeps its best run as best.run in its data folder, as the desktop does. With
// watch=FILE (a file the page's script put into the page's file system) it shows that run
// instead, touching none of the totals and taking no touch or key of the player's into it: P
// or a tap pauses and the next key or tap plays on, and the back key ends the watch (the page
// then shows its last frame, or goes back to the home menu for the home menu's "watch your best
// run", web/page/js/watching.js).
//
// Online: where the page set the game's transport before the launch (a leaderboard server,
// web/fetch_transport.h), each run starts on the server's ticket and goes to the server when it
// ends; runs that could not go wait in the data folder's outbox for the next launch.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "activity.h"
#include "controls.h"
#include "engine/events.h"
#include "finger_ids.h"
#include "held_controls.h"
#include "input_feed.h"
#include "online/ticket_runs.h"
#include "options.h"
#include "pausing.h"
#include "picture_output.h"
#include "runs/run_file.h"
#include "runs/session_recording.h"
#include "step_pacer.h"

namespace web {

class PageApp {
public:
    // `args`: the command line's words made from the URL query. Throws shell::UsageError.
    PageApp(const std::vector<std::string>& args, const std::string& assetsDir, const std::string& dataDir,
            shell::PlatformActions actions);
    ~PageApp();
    PageApp(const PageApp&) = delete;
    PageApp& operator=(const PageApp&) = delete;

    // Launches the game on a screen of width x height device pixels.
    void launch(int width, int height);
    // The canvas's backing store changed size (a turn of the phone, full screen, a resize).
    void resize(int width, int height);

    // One animation frame at `nowMs` of the page's clock; true when a new frame was drawn.
    bool tick(double nowMs);
    // Runs the next frame at once, whatever the clock says (the scripted page, the benchmark);
    // false when no frame ran (the end of --frames, the background, the game ended).
    bool step();
    // Draws the screen as it is now; true when something new shows.
    bool draw();
    // Draws the screen as it is now into `canvas` (what draw() hands its output).
    void drawScreen(engine::Canvas& canvas) const;
    // From now on the screen goes to `output` instead of the software renderer's picture
    // (pixels() is then null); the next tick draws into it.
    void useOutput(std::unique_ptr<shell::ScreenOutput> output);
    shell::ScreenOutput& output() { return *output_; }
    // The output lost what draws (a WebGL context taken away): no frame runs and nothing is
    // drawn until it is back; the run then goes on where it was, its time away not played.
    void setOutputLost(bool lost);
    bool outputLost() const { return outputLost_; }

    // A pointer event of the browser at a point of the canvas in device pixels (origin top
    // left): the mouse's left button is touch 0, each finger a touch of its own
    // (shell/finger_ids.h); `pointer` is the browser's pointer id, `button` the mouse button
    // that went down. False when it is no touch (another mouse button, a pointer not down).
    bool pointer(engine::InputEvent::Kind kind, long long pointer, bool mouse, int button, float x, float y);
    // A key of the table went down or up.
    void key(shell::Key key, bool down, bool altHeld);

    // The tab was hidden / shown again: the app goes to the background / comes back.
    void setHidden(bool hidden);
    // The page lost the focus (another app over it, the app switcher): a run pauses, as the
    // desktop's does, and shows paused when the player comes back; a menu goes on.
    void loseFocus();
    // P pauses, as on the desktop (shell/pausing.h); the next key or touch resumes.
    bool paused() const { return pause_.paused(); }
    // A run is playing on screen: the runner's scene, neither paused nor in the background (the
    // page keeps the phone's screen awake meanwhile).
    bool inRun() const;
    // The page goes away: the stored settings are written now.
    void flushStorage();

    unsigned long long framesRun() const { return ran_; }
    bool finished() const;
    std::string summary() const;

    // The last drawn picture of the software renderer, RGBA rows from the top, width() x
    // height(); null when another output draws.
    const unsigned char* pixels() const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void touch(engine::InputEvent::Kind kind, int id, float x, float y);
    // `used`: pausing took a press, move or release; the notice then comes or goes.
    bool usedByPause(bool used);

    shell::Options options_;
    std::vector<engine::ScriptedInput> watchedEvents_;
    std::optional<runs::RunFile> watched_;  // the run shown (watch=FILE)
    shell::Activity activity_;
    shell::Pause pause_{activity_};
    shell::InputFeed feed_;
    shell::HeldControls controls_{feed_};
    shell::FingerIds fingers_;
    std::optional<long long> mouse_;  // the pointer id of the mouse while its button is down
    shell::StepPacer pacer_;
    shell::PictureOutput picture_;
    std::unique_ptr<shell::ScreenOutput> other_;  // the output handed over, if any
    shell::ScreenOutput* output_ = &picture_;
    bool outputLost_ = false;
    std::optional<runs::SessionRecording> recording_;
    // With a leaderboard server (the page's transport): every run on a ticket, sent when it ends;
    // without one the game's own runs and the daily jungle's level, unranked.
    std::unique_ptr<online::TicketRuns> online_;
    int width_ = 1280, height_ = 720;
    unsigned long long ran_ = 0;
    bool watchEnded_ = false;  // the back key ended the watched run
    bool mustDraw_ = false;    // the pause notice came or went: the next tick draws
    bool wasPaused_ = false;   // paused as of the last press pausing took
};

}  // namespace web
