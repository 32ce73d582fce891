#pragma once
// The application object the platform drives: it is told when the engine is ready (launch),
// when the app goes to the background and when it comes back.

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
};

}  // namespace engine
