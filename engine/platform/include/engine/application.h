#pragma once
// The application object the platform drives: it is told when the engine is ready (launch),
// when the app goes to the background and when it comes back.

#include <functional>

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Asked before the platform makes its drawing surface.
    virtual void initGLContextAttrs() {}

    // The game asks to be paused (its pause button): the platform pauses as for its own pause
    // key, and resumes as it does then. The platform sets the handler (empty: none) and keeps
    // it while it can pause; without one a request does nothing. Main thread only.
    static void setPauseHandler(std::function<void()> handler);
    static void requestPause();
};

}  // namespace engine
