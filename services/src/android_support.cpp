/*
 * Records the activity lifecycle callbacks passed to AndroidSupport instead of acting on them.
 * Each handler packs its arguments into one AndroidSupportCall tagged with its event and appends
 * it to a global list, so the list shows the order in which the calls arrived. The list belongs to
 * the whole process, is guarded by one mutex and grows until clearRecordedCalls() empties it.
 */
#include "gpg/android_support.h"

#include <mutex>

namespace gpg {
namespace {

std::mutex gMutex;
std::vector<AndroidSupportCall> gCalls;

// The Java references are stored exactly as passed, and no global reference is taken. They serve
// for comparison with what the caller sent, not for later JNI calls.
void record(AndroidSupportCall call) {
    std::lock_guard<std::mutex> lock(gMutex);
    gCalls.push_back(call);
}

using Event = AndroidSupportCall::Event;

}  // namespace

const char* DebugString(Event event) {
    switch (event) {
        case Event::Created:
            return "OnActivityCreated";
        case Event::Started:
            return "OnActivityStarted";
        case Event::Resumed:
            return "OnActivityResumed";
        case Event::Paused:
            return "OnActivityPaused";
        case Event::Stopped:
            return "OnActivityStopped";
        case Event::SaveInstanceState:
            return "OnActivitySaveInstanceState";
        case Event::Destroyed:
            return "OnActivityDestroyed";
        case Event::ActivityResult:
            return "OnActivityResult";
    }
    // Reached only by a value outside the enumerators; a new event needs a case above or it will
    // print as this.
    return "?";
}

// The bundle field holds the saved state here and the state being written in
// OnActivitySaveInstanceState, so the event tells which one it is.
void AndroidSupport::OnActivityCreated(JNIEnv* env, jobject activity, jobject savedInstanceState) {
    record({.event = Event::Created, .env = env, .activity = activity, .bundle = savedInstanceState});
}
void AndroidSupport::OnActivityStarted(JNIEnv* env, jobject activity) {
    record({.event = Event::Started, .env = env, .activity = activity});
}
void AndroidSupport::OnActivityResumed(JNIEnv* env, jobject activity) {
    record({.event = Event::Resumed, .env = env, .activity = activity});
}
void AndroidSupport::OnActivityPaused(JNIEnv* env, jobject activity) {
    record({.event = Event::Paused, .env = env, .activity = activity});
}
void AndroidSupport::OnActivityStopped(JNIEnv* env, jobject activity) {
    record({.event = Event::Stopped, .env = env, .activity = activity});
}
void AndroidSupport::OnActivitySaveInstanceState(JNIEnv* env, jobject activity, jobject outState) {
    record({.event = Event::SaveInstanceState, .env = env, .activity = activity, .bundle = outState});
}
void AndroidSupport::OnActivityDestroyed(JNIEnv* env, jobject activity) {
    record({.event = Event::Destroyed, .env = env, .activity = activity});
}
// The only event that fills in the request code, result code and intent.
void AndroidSupport::OnActivityResult(JNIEnv* env, jobject activity, int requestCode, int resultCode, jobject data) {
    record({.event = Event::ActivityResult,
            .env = env,
            .activity = activity,
            .requestCode = requestCode,
            .resultCode = resultCode,
            .intent = data});
}

// Returns a copy made under the lock, so the caller can walk it while further calls arrive.
std::vector<AndroidSupportCall> AndroidSupport::recordedCalls() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gCalls;
}

void AndroidSupport::clearRecordedCalls() {
    std::lock_guard<std::mutex> lock(gMutex);
    gCalls.clear();
}

}  // namespace gpg
