/*
 * Drives the game frame by frame and changes scenes. mainLoop() counts the frame, delivers queued
 * input, steps actions and callbacks, changes scenes, drains the release pool and then calls the
 * renderer. Replacing a running scene normally just records the request, in pending_ or, with a
 * fade, in fade_, and advanceScenes() carries it out after the callbacks have run. A scene that
 * leaves goes to the release pool, so it outlives the code that asked for the change. The view,
 * actions, scheduler and events themselves live in Runtime.
 */
#include "engine/director.h"

#include <algorithm>

#include "engine/assert.h"
#include "engine/runtime.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes that outlive main() still find their director.
    static Director* director = new Director;
    return director;
}

GLView* Director::getOpenGLView() const {
    return Runtime::instance().view.get();
}

void Director::setOpenGLView(GLView* view) {
    std::unique_ptr<GLView>& mine = Runtime::instance().view;
    // The director takes ownership through Runtime, and a previous view is deleted. Setting the
    // current view again must do nothing, because reset() with the same pointer would delete it.
    if (mine.get() != view) mine.reset(view);
}

Size Director::getWinSize() const {
    return Runtime::instance().designSize();
}
Size Director::getVisibleSize() const {
    const GLView* view = getOpenGLView();
    return view ? view->getVisibleSize() : getWinSize();
}
Vec2 Director::getVisibleOrigin() const {
    const GLView* view = getOpenGLView();
    return view ? view->getVisibleOrigin() : Vec2{};
}

uint64_t Director::getTotalFrames() const {
    return Runtime::instance().frame;
}

ActionManager* Director::getActionManager() {
    return &Runtime::instance().actions;
}
Scheduler* Director::getScheduler() {
    return &Runtime::instance().scheduler;
}
EventDispatcher* Director::getEventDispatcher() {
    return &Runtime::instance().events;
}

namespace {
std::shared_ptr<Scene> share(Scene* scene) {
    // Adds an owner to a scene that a shared_ptr must already hold; a second, separate owner would
    // destroy it twice.
    return scene ? std::static_pointer_cast<Scene>(scene->shared_from_this()) : nullptr;
}
}  // namespace

void Director::runWithScene(Scene* scene) {
    if (!ENGINE_ASSERT(scene != nullptr, "runWithScene: no scene given")) return;
    if (running_) return replaceScene(scene);
    running_ = share(scene);
    enterScene(running_.get());
}

void Director::replaceScene(Scene* scene, double fadeSeconds) {
    if (!ENGINE_ASSERT(scene != nullptr, "replaceScene: no scene given")) return;
    if (!running_) return runWithScene(scene);
    if (fade_.active) {
        // A second replacement during a fade replaces the fade's target.
        if (fade_.swapped) {
            // Past the midpoint the target is already running, so it is exited and the new scene
            // entered at once. The fade's clock is not restarted; the new scene gets what remains
            // of it.
            exitScene(running_);
            running_ = share(scene);
            enterScene(running_.get());
        } else {
            discard(fade_.target);
        }
        fade_.target = share(scene);
        return;
    }
    if (fadeSeconds <= 0) {
        // Of several requests made in one frame only the last is entered; the earlier ones are
        // cleaned up without ever running.
        discard(pending_);
        pending_ = share(scene);
        return;
    }
    pending_.reset();
    fade_ = {};
    fade_.active = true;
    fade_.outgoing = running_;
    fade_.target = share(scene);
    fade_.duration = fadeSeconds;
    running_->setFrozen(true);
    Runtime::instance().events.cancelAllTouches();
}

float Director::fadeAmount() const {
    if (!fade_.active || fade_.duration <= 0) return 0;
    double half = fade_.duration / 2;
    // Rises from 0 to 1 in the first half and falls back in the second: for a 1 second fade, 0.25
    // gives 0.5, 0.5 gives 1 and 0.75 gives 0.5.
    double a = fade_.elapsed < half ? fade_.elapsed / half : 1 - (fade_.elapsed - half) / half;
    return static_cast<float>(std::clamp(a, 0.0, 1.0));
}

void Director::queueInput(const InputEvent& event) {
    input_.push_back(event);
}

bool Director::filterTakes(const InputEvent& e) {
    if (!e.isTouch()) return keyFilter_ && keyFilter_(static_cast<KeyCode>(e.keyCode));
    if (e.kind == InputEvent::Kind::Down) {
        // The filter is asked only when a touch goes down, and its answer holds for that id until
        // Up or Cancel, so a scene does not receive half a touch. Erasing first forgets an earlier
        // touch with the same id whose end did not arrive.
        takenByFilter_.erase(e.id);
        if (!touchFilter_ || !touchFilter_(e.position)) return false;
        takenByFilter_.insert(e.id);
        return true;
    }
    if (!takenByFilter_.count(e.id)) return false;
    if (e.kind == InputEvent::Kind::Up || e.kind == InputEvent::Kind::Cancel) takenByFilter_.erase(e.id);
    return true;
}

void Director::deliverInput() {
    std::vector<InputEvent> events;
    // Taking the queue first means input queued by a handler waits for the next frame and does not
    // disturb the loop.
    events.swap(input_);
    EventDispatcher& dispatcher = Runtime::instance().events;
    for (const InputEvent& e : events) {
        if (filterTakes(e)) continue;
        // No input reaches either scene while a fade runs, one that a handler of this frame
        // started included.
        if (fade_.active || !running_) continue;
        // The scene may change during delivery; each event goes to the one running then.
        Scene* scene = running_.get();
        if (!e.isTouch())
            dispatcher.dispatchKey(scene, static_cast<KeyCode>(e.keyCode), false);
        else
            dispatcher.dispatchTouch(scene, e.touchPhase(), e.id, e.position);
    }
}

// A scene that was asked for but is no longer wanted: cleaned up, destroyed at frame end.
void Director::discard(std::shared_ptr<Scene>& scene) {
    if (!scene) return;
    scene->cleanup();
    // The pool keeps the scene alive until it is drained, so this can be called from the scene's
    // own code.
    Runtime::instance().releasePool.add(std::move(scene));
    scene.reset();
}

void Director::enterScene(Scene* scene) {
    scene->setFrozen(false);
    scene->onEnter();
}

void Director::exitScene(std::shared_ptr<Scene>& scene) {
    if (!scene) return;
    if (scene->isRunning()) scene->onExit();
    scene->cleanup();
    Runtime::instance().releasePool.add(std::move(scene));
    scene.reset();
}

void Director::advanceScenes(double dt) {
    if (pending_) {
        exitScene(running_);
        running_ = std::move(pending_);
        enterScene(running_.get());
    }
    if (!fade_.active) return;
    fade_.elapsed += dt;
    // The swap happens once, at the midpoint, when the veil is full and hides the change. A fade
    // shorter than one frame swaps and ends in the same call.
    if (!fade_.swapped && fade_.elapsed >= fade_.duration / 2 - Action::kTolerance) {
        exitScene(fade_.outgoing);
        // Copied, not moved: fade_.target stays set until the fade ends.
        running_ = fade_.target;
        enterScene(running_.get());
        fade_.swapped = true;
    }
    if (fade_.elapsed >= fade_.duration - Action::kTolerance) fade_ = {};
}

bool Director::mainLoop() {
    const double dt = kFrameTime;
    if (ended_ || !animating_) return false;
    Runtime& rt = Runtime::instance();
    // Counted before input is delivered, so a callback scheduled by an input handler in frame k
    // carries k and is first called in frame k+1.
    ++rt.frame;
    deliverInput();
    rt.actions.update(dt, rt.frame);
    rt.scheduler.update(dt, rt.frame);
    rt.scheduler.runMainThreadTasks();
    advanceScenes(dt);
    // Drained only after input, callbacks and scene changes, when none of this frame's steps is
    // still running inside a released object.
    rt.releasePool.drain();
    if (renderer_) renderer_();
    return true;
}

void Director::drawScene(Canvas& canvas) const {
    if (running_) running_->visit(canvas, Affine{});
    // A veil of 0.5 becomes alpha 128: 0.5 * 255 + 0.5, with the fraction dropped.
    float veil = fadeAmount();
    if (veil > 0) {
        // The whole screen, margins included: a wider or taller screen shows more than the
        // design area, and a veil on the design area alone would leave them bright.
        const Quad q =
            rectQuad(Affine{}, canvas.visibleArea(), Rect(), {0, 0, 0, static_cast<uint8_t>(veil * 255 + 0.5f)});
        canvas.drawQuads(nullptr, &q, 1, BlendFunc::ALPHA);
    }
}

void Director::reset() {
    discard(fade_.target);
    exitScene(fade_.outgoing);
    fade_ = {};
    discard(pending_);
    exitScene(running_);
    Runtime& rt = Runtime::instance();
    // Clearing the actions writes to the targets of those still live, so it has to come before the
    // drain below, which may destroy these nodes.
    rt.actions.clear();
    rt.scheduler.clear();
    rt.events.cancelAllTouches();
    input_.clear();
    takenByFilter_.clear();
    rt.releasePool.drain();
    rt.frame = 0;
    ended_ = false;
    animating_ = true;
    renderer_ = nullptr;
}

}  // namespace engine
