#pragma once
// The director runs the frame loop. One frame, in this order:
//   1. input events queued since the last frame are delivered (touch, keys);
//   2. actions step by the frame time, in the order in which they were started;
//   3. per-frame callbacks run, in the order in which they were scheduled;
//   4. tasks queued with runOnMainThread run;
//   5. scene replacement and fades advance; nodes released this frame are destroyed;
//   6. the frame is drawn (when a renderer is attached).

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/action_manager.h"
#include "engine/events.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/view.h"

namespace engine {

class Director {
public:
    static Director* getInstance();

    // Every frame is exactly this long, whatever the display does (seconds).
    static constexpr double kFrameTime = 1.0 / 60.0;

    // The director takes ownership of the view.
    GLView* getOpenGLView() const;
    void setOpenGLView(GLView* view);

    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    // Seconds per frame, as the application asks for it; frames still step by kFrameTime.
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setContentScaleFactor(float f) { contentScale_ = f; }
    float getContentScaleFactor() const { return contentScale_; }
    // Design size, and the part of it that shows.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    void runWithScene(Scene* scene);
    // Replaces the running scene at the end of this frame; with a fade (seconds > 0) through
    // black: the outgoing scene fades out over the first half, the new one in over the second.
    // While a fade runs the outgoing scene is frozen and no input reaches either scene; a
    // second replacement during a fade replaces the fade's target.
    void replaceScene(Scene* scene, double fadeSeconds = 0);
    Scene* getRunningScene() const { return running_.get(); }
    bool isFading() const { return fade_.active; }
    // Opacity of the black veil of a fade, 0 to 1.
    float fadeAmount() const;

    // Stops the main loop for good.
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }
    // The frame loop: no frames run while stopped (the app in the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // Queues an input event for step 1 of the next frame (frame_loop.h feeds it).
    void queueInput(const InputEvent& event);
    // Something drawn above the scenes that takes touches (the services' overlays): in step 1
    // every touch-down is offered to `filter` first, fades or not; one it takes (true) never
    // reaches a scene, nor do that touch's moves and end. Stays across reset(); null: none.
    void setTouchFilter(std::function<bool(Vec2 designPoint)> filter) { touchFilter_ = std::move(filter); }
    // The same for keys: in step 1 every key release is offered to `filter` first, fades or
    // not; one it takes (true) reaches no scene (a phone's back key closes what covers the
    // game before the game hears it). Stays across reset(); null: none.
    void setKeyFilter(std::function<bool(KeyCode code)> filter) { keyFilter_ = std::move(filter); }
    // Runs one frame of kFrameTime (nothing while stopped or ended); returns whether it ran.
    bool mainLoop();
    // Frames run so far; the first frame is frame 1.
    uint64_t getTotalFrames() const;
    // Called in step 6 of every frame.
    void setFrameRenderer(std::function<void()> renderer) { renderer_ = std::move(renderer); }
    // Draws the running scene and the fade veil.
    void drawScene(Canvas& canvas) const;

    // The engine's runtime, which nodes use directly.
    ActionManager* getActionManager();
    Scheduler* getScheduler();
    EventDispatcher* getEventDispatcher();

    // Ends every scene, action, callback and listener and starts afresh (tests, restarts).
    void reset();

private:
    Director() = default;
    void deliverInput();
    bool filterTakes(const InputEvent& event);
    void advanceScenes(double dt);
    void enterScene(Scene* scene);
    void exitScene(std::shared_ptr<Scene>& scene);
    void discard(std::shared_ptr<Scene>& scene);

    bool displayStats_ = false;
    double interval_ = 1.0 / 60;
    float contentScale_ = 1;
    std::shared_ptr<Scene> running_;
    std::shared_ptr<Scene> pending_;  // replacement without fade, at the end of this frame
    struct Fade {
        bool active = false;
        std::shared_ptr<Scene> outgoing;
        std::shared_ptr<Scene> target;
        bool swapped = false;  // past the midpoint: target is running
        double duration = 0;
        double elapsed = 0;
    } fade_;
    bool ended_ = false;
    bool animating_ = true;
    std::vector<InputEvent> input_;
    std::function<bool(Vec2)> touchFilter_;
    std::function<bool(KeyCode)> keyFilter_;
    std::set<int> takenByFilter_;  // touch ids whose down the filter took
    std::function<void()> renderer_;
};

}  // namespace engine
