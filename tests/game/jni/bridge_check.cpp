// The native half of the Java check: reports what the Play Games support recorded, and that
// every call carried the JNI environment of the calling thread.

#include <jni.h>

#include <string>

#include "gpg/android_support.h"

extern "C" JNIEXPORT jstring JNICALL Java_com_kavaroo_game_BridgeCheck_recordedCalls(JNIEnv* env, jclass) {
    using Event = gpg::AndroidSupportCall::Event;
    std::string out;
    for (const auto& c : gpg::AndroidSupport::recordedCalls()) {
        out += gpg::DebugString(c.event);
        if (c.env != env) out += " other-env";
        out += c.activity ? " activity" : " null-activity";
        if (c.event == Event::Created || c.event == Event::SaveInstanceState)
            out += c.bundle ? " bundle" : " null-bundle";
        if (c.event == Event::ActivityResult) {
            out += c.intent ? " intent" : " null-intent";
            out += " " + std::to_string(c.requestCode) + " " + std::to_string(c.resultCode);
        }
        out += "\n";
    }
    return env->NewStringUTF(out.c_str());
}
