#pragma once
// Driving the engine from a test: touches and keys scheduled by frame, frames run one after
// another as fast as they go. The driver is a scripted input source on the engine's one
// frame loop (frame_loop.h), the loop that the headless program and the window run too, so
// a test's touches take the path of a player's: rounded like a script, offered to the
// services' overlays first, delivered at the start of their frame.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/frame_loop.h"
#include "engine/input_script.h"
#include "engine/software_canvas.h"
#include "engine/sprite.h"

namespace engine {

// A fresh start of the engine for one run (tests, tools): every scene ended, the assets folder
// and the stored settings' folder set, the random generator seeded.
void startAfresh(const std::string& assetsDir, const std::string& dataDir, uint64_t seed);
// The end of such a run: every scene ended, so nothing of the run reaches the next one, and the
// settings the run stored on disk, so the data folder is complete and free to be removed.
void endRun();

class HeadlessDriver {
public:
    HeadlessDriver() { loop_.addSource(script_); }
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    // Events for a frame still to come (the next frame is frame() + 1).
    void schedule(const ScriptedInput& input) { script_.schedule(input); }
    void schedule(const std::vector<ScriptedInput>& inputs);
    // Shortcuts that put an event into the next frame.
    void touchDown(int id, Vec2 p) { next(InputEvent::Kind::Down, id, p); }
    void touchMove(int id, Vec2 p) { next(InputEvent::Kind::Move, id, p); }
    void touchUp(int id, Vec2 p) { next(InputEvent::Kind::Up, id, p); }
    void touchCancel(int id, Vec2 p) { next(InputEvent::Kind::Cancel, id, p); }
    void keyReleased(int code);
    // A tap: down in the next frame, up in the one after (runs neither frame).
    void tap(int id, Vec2 p);

    // Runs n frames (fewer if the director ends or stops); returns the frames run.
    int runFrames(int n);
    // Runs frames until pred() holds or `limit` frames passed; returns whether it held.
    bool runUntil(const std::function<bool()>& pred, int limit);
    // Frames run so far (the director's count).
    uint64_t frame() const;

private:
    void next(InputEvent::Kind kind, int id, Vec2 p, uint64_t framesAhead = 1);
    ScriptedSource script_;
    FrameLoop loop_;
};

// Screenshots of a run. One software canvas is kept from shot to shot, so the summaries it
// makes of each texture are made once per run, not once per shot.
class ScreenshotCamera {
public:
    // Draws the director's running scene (and any fade veil), then `extra` on top (may be
    // empty), into a width x height picture of the design rectangle `area`, the way a window
    // shows it: cleared to opaque black, alpha forced to 255. The picture stays valid until the
    // next shot.
    const Image& shoot(const Director& director, int width, int height, Rect area,
                       const std::function<void(Canvas&)>& extra = {});

private:
    SoftwareCanvas canvas_{0, 0};
};

// One shot of the whole design area into a fresh picture (tests, tools).
Image renderScreenshot(const Director& director, int width = 1280, int height = 720);

// Finding nodes in a tree (tests, tools).
Node* findNodeByName(Node* root, const std::string& name);
std::vector<Sprite*> findSpritesByPicture(Node* root, const std::string& picture);

}  // namespace engine
