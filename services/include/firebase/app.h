#pragma once
// The advertising SDK's application object. The game makes one at launch from the JNI
// environment and the activity and passes it to firebase::admob::Initialize.

#include <jni.h>

namespace firebase {

// Settings of an application; the game passes the defaults (all empty).
struct AppOptions {};

class App {
public:
    // Returns an application that lives until the process ends (the caller does not free
    // it), or null when the test hooks made creation fail
    // (firebase::admob::testing::Behaviour::appCreateFails). Recorded as "App.Create".
    static App* Create(const AppOptions& options, JNIEnv* env, jobject activity);

    JNIEnv* jniEnv() const { return env_; }
    jobject activity() const { return activity_; }

    App(const App&) = delete;
    App& operator=(const App&) = delete;

private:
    App(JNIEnv* env, jobject activity) : env_(env), activity_(activity) {}
    JNIEnv* env_;
    jobject activity_;
};

}  // namespace firebase
