/*
 * Declares the entry points through which activity lifecycle events and activity results cross
 * from Java into native code. The JVM's lookup rests on the exported symbol, so the C linkage and
 * the package, class and method parts of each name must agree with the Java declarations; a
 * mismatch still compiles and fails as an UnsatisfiedLinkError at the first call. The functions
 * return nothing and keep no state between calls.
 */
#pragma once
// The native methods of the app's activity (com.kavaroo.game.AppActivity), as the JVM finds
// them by name. The desktop activity calls them directly, as the Java side would.

#include <jni.h>

extern "C" {
// The environment and self come from the JVM, so the matching Java method declares only the two
// parameters after them. A direct caller has to supply all four, with an environment that belongs
// to its own thread.
JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityCreated(JNIEnv* env, jobject self,
                                                                                 jobject activity,
                                                                                 jobject savedInstanceState);
JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityStarted(JNIEnv* env, jobject self,
                                                                                 jobject activity);
JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityResumed(JNIEnv* env, jobject self,
                                                                                 jobject activity);
JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityPaused(JNIEnv* env, jobject self,
                                                                                jobject activity);
JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityStopped(JNIEnv* env, jobject self,
                                                                                 jobject activity);
JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivitySaveInstanceState(JNIEnv* env, jobject self,
                                                                                           jobject activity,
                                                                                           jobject outState);
JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityDestroyed(JNIEnv* env, jobject self,
                                                                                   jobject activity);
// The order of the two jint codes must match the Java declaration: the short symbol name carries
// no signature, so swapped integers would go unnoticed.
JNIEXPORT void JNICALL Java_com_kavaroo_game_AppActivity_nativeOnActivityResult(JNIEnv* env, jobject self,
                                                                                jobject activity, jint requestCode,
                                                                                jint resultCode, jobject data);
}
