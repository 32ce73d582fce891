/*
 * Drives the game from code: a run starts from a reset director with its own folders and seed,
 * scripted input is queued by frame number, and frames are stepped on request. Input times count
 * from the director's current frame, so schedule it before running the frames meant to receive it.
 * Screenshots draw the director's scene on a software canvas, and the finders walk a node tree in
 * draw order.
 */
#include "engine/headless.h"

#include "engine/assets.h"
#include "engine/random.h"
#include "engine/tmx_map.h"
#include "engine/user_default.h"

namespace engine {

void startAfresh(const std::string& assetsDir, const std::string& dataDir, uint64_t seed) {
    Director::getInstance()->reset();
    TmxDocument::waitForPrefetches();  // maps still parsed on workers read the assets folder
    Assets::setRoot(assetsDir);
    // Waits for writes to the old folder, then drops the values in memory and ends memory-only
    // mode.
    UserDefault::setDataDir(dataDir);
    setRandomSeed(seed);
}

void endRun() {
    Director::getInstance()->reset();
    // Maps the run prefetched are parsed on workers from its assets folder, which may change next.
    TmxDocument::waitForPrefetches();
    // The settings are written on a thread of their own: the last write has to land first.
    UserDefault::getInstance()->waitForWrites();
}

void HeadlessDriver::schedule(const std::vector<ScriptedInput>& inputs) {
    for (const auto& i : inputs) schedule(i);
}

void HeadlessDriver::next(InputEvent::Kind kind, int id, Vec2 p, uint64_t framesAhead) {
    ScriptedInput in;
    in.frame = frame() + framesAhead;
    in.event.kind = kind;
    in.event.id = id;
    in.event.position = p;
    schedule(in);
}

void HeadlessDriver::keyReleased(int code) {
    ScriptedInput in;
    in.frame = frame() + 1;
    in.event.kind = InputEvent::Kind::Key;
    in.event.keyCode = code;
    schedule(in);
}

void HeadlessDriver::tap(int id, Vec2 p) {
    next(InputEvent::Kind::Down, id, p);
    // No frame runs between the two calls, so both count from the same frame: at frame 10 the
    // release is set for 12.
    next(InputEvent::Kind::Up, id, p, 2);
}

uint64_t HeadlessDriver::frame() const {
    return Director::getInstance()->getTotalFrames();
}

// Stops early when runFrame() returns false; that call is not counted.
int HeadlessDriver::runFrames(int n) {
    int ran = 0;
    while (ran < n && loop_.runFrame()) ++ran;
    return ran;
}

// Tests the condition before each frame and once after the last, so a limit of 0 still tests it
// once.
bool HeadlessDriver::runUntil(const std::function<bool()>& pred, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (pred()) return true;
        if (runFrames(1) == 0) return pred();
    }
    return pred();
}

const Image& ScreenshotCamera::shoot(const Director& director, int width, int height, Rect area,
                                     const std::function<void(Canvas&)>& extra) {
    // The canvas is reused until the size changes, so copy the returned image to keep it past the
    // next shot.
    if (canvas_.width() != width || canvas_.height() != height) canvas_ = SoftwareCanvas(width, height, area);
    canvas_.setVisibleArea(area);
    canvas_.beginFrame({0, 0, 0, 255});
    director.drawScene(canvas_);
    if (extra) extra(canvas_);
    canvas_.forceOpaque();
    return canvas_.image();
}

Image renderScreenshot(const Director& director, int width, int height) {
    Size design = director.getWinSize();
    // Written as !(x > 0) so that NaN falls back too.
    if (!(design.width > 0) || !(design.height > 0)) design = {1280, 720};
    ScreenshotCamera camera;
    return camera.shoot(director, width, height, Rect(0, 0, design.width, design.height));
}

Node* findNodeByName(Node* root, const std::string& name) {
    Node* found = nullptr;
    root->forEachInDrawOrder([&](Node* n) {
        // The walk continues after a match; testing found keeps the first.
        if (!found && n->getName() == name) found = n;
    });
    return found;
}

std::vector<Sprite*> findSpritesByPicture(Node* root, const std::string& picture) {
    std::vector<Sprite*> found;
    root->forEachInDrawOrder([&](Node* n) {
        if (auto* s = dynamic_cast<Sprite*>(n); s && s->getPictureName() == picture) found.push_back(s);
    });
    return found;
}

}  // namespace engine
