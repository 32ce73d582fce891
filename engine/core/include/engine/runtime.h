#pragma once
// What the scene graph and the director share, below both of them: the action manager, the
// scheduler, the event dispatcher, the release pool, the view and the count of frames run.
// Nodes, scenes, buttons and menus reach these here; the director drives them frame by frame
// and counts the frames. Nothing here knows the director.

#include <cstdint>
#include <memory>

#include "engine/action_manager.h"
#include "engine/events.h"
#include "engine/release_pool.h"
#include "engine/scheduler.h"
#include "engine/view.h"

namespace engine {

class Runtime {
public:
    // Never destroyed: nodes that outlive main() still find it.
    static Runtime& instance();

    // Frames run so far (the first frame is frame 1); the director advances it at the start
    // of each frame, so during frame k it reads k.
    uint64_t frame = 0;
    ActionManager actions;
    Scheduler scheduler{frame};
    EventDispatcher events;
    ReleasePool releasePool;
    // The window's view; none before the application makes one.
    std::unique_ptr<GLView> view;

    // The design size (1280 x 720 without a view).
    Size designSize() const { return view ? view->getDesignResolutionSize() : Size{1280, 720}; }

private:
    Runtime() = default;
};

}  // namespace engine
