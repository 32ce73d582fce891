// The native methods of the app's activity (com.kavaroo.game.AppActivity): each passes its
// lifecycle event or activity result on to the Play Games support, arguments unchanged.

#include "AppActivityBridge.h"

#include "gpg/android_support.h"

extern "C" {

// The unnamed jobject is the Java receiver and is dropped; the argument named activity is the
// object that goes on. By Android convention savedInstanceState is null on a fresh start, and it
// is not checked here, so null is passed on as null.
JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityCreated(JNIEnv* env, jobject, jobject activity,
                                                                                 jobject savedInstanceState) {
    // The references are JNI local references, good only until this call returns to Java. Nothing
    // is stored here, so no global references are needed; code added here that keeps one would
    // have to make it global first.
    gpg::AndroidSupport::OnActivityCreated(env, activity, savedInstanceState);
}

JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityStarted(JNIEnv* env, jobject,
                                                                                 jobject activity) {
    gpg::AndroidSupport::OnActivityStarted(env, activity);
}

JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityResumed(JNIEnv* env, jobject,
                                                                                 jobject activity) {
    gpg::AndroidSupport::OnActivityResumed(env, activity);
}

JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityPaused(JNIEnv* env, jobject,
                                                                                jobject activity) {
    gpg::AndroidSupport::OnActivityPaused(env, activity);
}

JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityStopped(JNIEnv* env, jobject,
                                                                                 jobject activity) {
    gpg::AndroidSupport::OnActivityStopped(env, activity);
}

// outState is the bundle Android collects during this callback, so the call must stay synchronous:
// what is written after it has returned may not be saved.
JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivitySaveInstanceState(JNIEnv* env, jobject,
                                                                                           jobject activity,
                                                                                           jobject outState) {
    gpg::AndroidSupport::OnActivitySaveInstanceState(env, activity, outState);
}

JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityDestroyed(JNIEnv* env, jobject,
                                                                                   jobject activity) {
    gpg::AndroidSupport::OnActivityDestroyed(env, activity);
}

// Results are not filtered by requestCode, so a result for a request made elsewhere in the
// activity goes on too. By Android convention data may be null, for instance after a cancelled
// screen.
JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityResult(JNIEnv* env, jobject, jobject activity,
                                                                                jint requestCode, jint resultCode,
                                                                                jobject data) {
    gpg::AndroidSupport::OnActivityResult(env, activity, requestCode, resultCode, data);
}

}  // extern "C"
