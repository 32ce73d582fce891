package com.kavaroo.game;

// The activity's native side as the app declares it; the test calls each method the way the
// activity's lifecycle would.
public class AppActivity {
    public static native void nativeOnActivityCreated(Object activity, Object savedInstanceState);
    public static native void nativeOnActivityStarted(Object activity);
    public static native void nativeOnActivityResumed(Object activity);
    public static native void nativeOnActivityPaused(Object activity);
    public static native void nativeOnActivityStopped(Object activity);
    public static native void nativeOnActivitySaveInstanceState(Object activity, Object outState);
    public static native void nativeOnActivityDestroyed(Object activity);
    public static native void nativeOnActivityResult(Object activity, int requestCode, int resultCode, Object data);
}
