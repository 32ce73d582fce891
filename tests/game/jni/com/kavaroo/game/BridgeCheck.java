package com.kavaroo.game;

// Loads the native library, calls the eight lifecycle and result methods and compares what
// the Play Games support recorded with what was passed.
public class BridgeCheck {
    // One line a recorded call: event, then which object arguments were null, then the codes.
    static native String recordedCalls();

    public static void main(String[] args) {
        System.loadLibrary("kavaroo_jni_check");
        Object activity = new Object();
        Object bundle = new Object();
        Object intent = new Object();
        AppActivity.nativeOnActivityCreated(activity, bundle);
        AppActivity.nativeOnActivityStarted(activity);
        AppActivity.nativeOnActivityResumed(activity);
        AppActivity.nativeOnActivityPaused(activity);
        AppActivity.nativeOnActivityStopped(activity);
        AppActivity.nativeOnActivitySaveInstanceState(activity, bundle);
        AppActivity.nativeOnActivityDestroyed(activity);
        AppActivity.nativeOnActivityResult(activity, 9001, -1, intent);
        AppActivity.nativeOnActivityResult(activity, 7, 0, null);
        String expected = String.join("\n",
            "OnActivityCreated activity bundle",
            "OnActivityStarted activity",
            "OnActivityResumed activity",
            "OnActivityPaused activity",
            "OnActivityStopped activity",
            "OnActivitySaveInstanceState activity bundle",
            "OnActivityDestroyed activity",
            "OnActivityResult activity intent 9001 -1",
            "OnActivityResult activity null-intent 7 0") + "\n";
        String got = recordedCalls();
        if (!got.equals(expected)) {
            System.out.println("recorded:\n" + got + "expected:\n" + expected);
            System.exit(1);
        }
        System.out.println("9 passed, 0 failed");
    }
}
