#include "activity.h"

#include <SDL.h>
#include <android/log.h>
#include <jni.h>

#include "AppActivityBridge.h"
#include "GameApplication.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/view.h"
#include "services/jni_helper.h"
#include "services/overlays.h"

namespace desktop {

namespace {
constexpr const char* kShareText = "Kavaroo, the jungle runner: how far can you run?";

JNIEnv* env() {
    return services::JniHelper::getEnv();
}
jobject activity() {
    return services::JniHelper::getActivity();
}

// A phone hands the share text to another app; the desktop puts it on the clipboard when
// there is one (a window) and says so.
void shareGame() {
    __android_log_print(ANDROID_LOG_INFO, "AppActivity", "share: %s", kShareText);
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(kShareText) == 0) {
        services::showNotice("SHARE TEXT COPIED TO THE CLIPBOARD");
    } else {
        services::showNotice("SHARE: KAVAROO, THE JUNGLE RUNNER");
    }
}

// A phone opens the game's store page; the desktop has none to open.
void rateGame() {
    __android_log_print(ANDROID_LOG_INFO, "AppActivity", "rate: thank you for playing Kavaroo");
    services::showNotice("THANKS! RATE KAVAROO IN YOUR PHONE'S STORE");
}
}  // namespace

void DesktopActivity::launch(engine::Size frameSize) {
    if (launched_) return;
    launched_ = true;
    services::JniHelper::registerStaticVoidMethod(services::kActivityClass, "callShare", shareGame);
    services::JniHelper::registerStaticVoidMethod(services::kActivityClass, "rateMe", rateGame);

    applicationLaunchHook(env());
    Java_com_kavaroo_game_AppActivity_nativeOnActivityCreated(env(), activity(), activity(), nullptr);
    Java_com_kavaroo_game_AppActivity_nativeOnActivityStarted(env(), activity(), activity());
    Java_com_kavaroo_game_AppActivity_nativeOnActivityResumed(env(), activity(), activity());

    engine::Application* app = engine::Application::getInstance();
    app->initGLContextAttrs();
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::create("Kavaroo");
    view->setFrameSize(frameSize.width, frameSize.height);
    director->setOpenGLView(view);
    GameApplication::setFirstScene(options_.start);
    app->applicationDidFinishLaunching();
}

void DesktopActivity::enterBackground() {
    if (background_ || !launched_) return;
    background_ = true;
    Java_com_kavaroo_game_AppActivity_nativeOnActivityPaused(env(), activity(), activity());
    engine::AudioEngine::getInstance()->pauseAll();
    engine::Application::getInstance()->applicationDidEnterBackground();
    Java_com_kavaroo_game_AppActivity_nativeOnActivityStopped(env(), activity(), activity());
}

void DesktopActivity::enterForeground() {
    if (!background_) return;
    background_ = false;
    Java_com_kavaroo_game_AppActivity_nativeOnActivityStarted(env(), activity(), activity());
    engine::Application::getInstance()->applicationWillEnterForeground();
    engine::AudioEngine::getInstance()->resumeAll();
    Java_com_kavaroo_game_AppActivity_nativeOnActivityResumed(env(), activity(), activity());
}

void DesktopActivity::finish() {
    if (finished_ || !launched_) return;
    finished_ = true;
    if (!background_) {
        Java_com_kavaroo_game_AppActivity_nativeOnActivityPaused(env(), activity(), activity());
        Java_com_kavaroo_game_AppActivity_nativeOnActivityStopped(env(), activity(), activity());
    }
    Java_com_kavaroo_game_AppActivity_nativeOnActivityDestroyed(env(), activity(), activity());
}

}  // namespace desktop
