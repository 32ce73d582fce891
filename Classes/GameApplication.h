#pragma once
// The one application object the platform drives: launch, background, foreground and the
// drawing surface's attributes.

#include <jni.h>

#include <string>

#include "engine/application.h"
#include "engine/scene.h"

class GameApplication : public engine::Application {
public:
    GameApplication() = default;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    // The first screen's start name for the desktop's --start option ("" is the launch's own
    // choice, the splash). Launching with a name the scene table does not have throws
    // std::invalid_argument.
    static void setFirstScene(const std::string& name);
};

// The platform's launch hook: called once when the library is loaded (on the desktop by the
// desktop activity), it creates the application object, which lives for the whole process.
void applicationLaunchHook(JNIEnv* env);
