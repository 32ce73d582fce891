#pragma once
// The activity's lifecycle and results, forwarded by the game's native methods. The stand-in
// records every call with its arguments exactly as passed (pointer values, a null intent
// included), so tests can check the forwarding. Thread-safe: the activity may call from any
// thread.

#include <jni.h>

#include <vector>

namespace gpg {

struct AndroidSupportCall {
    enum class Event {
        Created,
        Started,
        Resumed,
        Paused,
        Stopped,
        SaveInstanceState,
        Destroyed,
        ActivityResult,
    };
    Event event = Event::Created;
    JNIEnv* env = nullptr;
    jobject activity = nullptr;
    jobject bundle = nullptr;  // Created, SaveInstanceState
    int requestCode = 0;       // ActivityResult
    int resultCode = 0;        // ActivityResult
    jobject intent = nullptr;  // ActivityResult
    bool operator==(const AndroidSupportCall&) const = default;
};

// "OnActivityCreated", ... as the operation is named.
const char* DebugString(AndroidSupportCall::Event event);

class AndroidSupport {
public:
    static void OnActivityCreated(JNIEnv* env, jobject activity, jobject savedInstanceState);
    static void OnActivityStarted(JNIEnv* env, jobject activity);
    static void OnActivityResumed(JNIEnv* env, jobject activity);
    static void OnActivityPaused(JNIEnv* env, jobject activity);
    static void OnActivityStopped(JNIEnv* env, jobject activity);
    static void OnActivitySaveInstanceState(JNIEnv* env, jobject activity, jobject outState);
    static void OnActivityDestroyed(JNIEnv* env, jobject activity);
    static void OnActivityResult(JNIEnv* env, jobject activity, int requestCode, int resultCode, jobject data);

    // Every call since the last clear, in order.
    static std::vector<AndroidSupportCall> recordedCalls();
    static void clearRecordedCalls();
};

}  // namespace gpg
