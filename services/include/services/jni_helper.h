#pragma once
// The bridge to the app's Java activity. The game looks up a static method of the activity
// class by name and signature and calls it through the JNI environment, exactly as on the
// phone:
//
//     services::JniMethodInfo t;
//     if (services::JniHelper::getStaticMethodInfo(t, services::kActivityClass, "callShare", "()V")) {
//         t.env->CallStaticVoidMethod(t.classID, t.methodID);
//         t.env->DeleteLocalRef(t.classID);
//     }
//
// On the desktop there is no JVM: getEnv() hands out a JNI environment of our own that knows
// only the activity classes registered here, whose static "()V" methods are C++ closures. It
// offers FindClass, GetStaticMethodID, CallStaticVoidMethod (also the V and A forms),
// DeleteLocalRef, ExceptionCheck, ExceptionOccurred, ExceptionClear and GetVersion; any other
// JNI function stops the program with a message naming the desktop bridge. A failed FindClass
// or GetStaticMethodID leaves a pending exception, as a JVM would, which getStaticMethodInfo
// clears.

#include <jni.h>

#include <functional>
#include <string>

namespace services {

// The app's activity class, as the Java side names it.
inline constexpr const char* kActivityClass = "com/kavaroo/game/AppActivity";

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference: the caller deletes it after the call
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    // The JNI environment of the calling thread (the desktop one on every thread).
    static JNIEnv* getEnv();
    // The activity object: on the desktop a handle of our own, never null, that only
    // identifies the activity (nothing can be called on it).
    static jobject getActivity();

    // Looks up a static method; on success fills `info` (the class as a new local reference)
    // and returns true. On failure returns false, leaves no local reference and no pending
    // exception behind, and leaves `info` unchanged.
    [[nodiscard]] static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                                  const char* signature);
    // Looks up a static "()V" method and calls it; false when the lookup failed.
    static bool callStaticVoidMethod(const char* className, const char* methodName);

    // The desktop activity: registers `method` of `className` with the signature "()V" (a
    // second registration replaces the first). The closure runs on the thread that calls the
    // method, outside any lock of the bridge.
    static void registerStaticVoidMethod(const std::string& className, const std::string& methodName,
                                         std::function<void()> method);
    static void unregisterStaticMethod(const std::string& className, const std::string& methodName);
    static void clearRegisteredMethods();
    // Local class references handed out and not yet deleted (0 when every caller cleaned up).
    static int liveLocalRefs();
};

}  // namespace services
