/*
 * Drives the game through an Android activity's lifecycle: launch sends created, started and
 * resumed before the engine starts, the background calls pause and resume in mirrored order, and
 * finish sends what remains up to destroyed. Three flags turn repeated or early calls into no-ops.
 * The game's buttons come back through four static methods, which reach the platform's actions
 * through launchedActions and fall back to a notice, or to nothing for watching, where an action
 * is empty.
 */
#include "activity.h"

#include <android/log.h>
#include <jni.h>

#include "AppActivityBridge.h"
#include "GameApplication.h"
#include "Homepage.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/view.h"
#include "services/jni_helper.h"
#include "services/overlays.h"

namespace shell {

namespace {
JNIEnv* env() {
    return services::JniHelper::getEnv();
}
jobject activity() {
    return services::JniHelper::getActivity();
}

// The static methods are plain function pointers: they reach the running activity's actions
// through this one pointer, set at its launch (one activity a process).
const PlatformActions* launchedActions = nullptr;

// A phone hands the share text to another app.
void shareGame() {
    __android_log_print(ANDROID_LOG_INFO, "AppActivity", "share: %s", kShareText);
    if (launchedActions && launchedActions->share)
        launchedActions->share(kShareText);
    else
        services::showNotice("SHARE: KAVAROO, THE JUNGLE RUNNER");
}

// The result screen's share: the run just played goes with the text where the platform can.
void shareRun() {
    __android_log_print(ANDROID_LOG_INFO, "AppActivity", "share the run: %s", kShareText);
    // An empty shareRun falls through to shareGame, which tries share and then the notice: with
    // only share set, the text goes out without the run.
    if (launchedActions && launchedActions->shareRun)
        launchedActions->shareRun(kShareText);
    else
        shareGame();
}

void watchBestRun() {
    if (launchedActions && launchedActions->watchBestRun) launchedActions->watchBestRun();
}

// A phone opens the game's store page.
void rateGame() {
    __android_log_print(ANDROID_LOG_INFO, "AppActivity", "rate: thank you for playing Kavaroo");
    if (launchedActions && launchedActions->rate)
        launchedActions->rate();
    else
        services::showNotice("THANKS! RATE KAVAROO IN YOUR PHONE'S STORE");
}
}  // namespace

// Clears the globals only if they belong to this activity: destroying one that never launched must
// not cut off the running one. Without the reset, launchedActions would point into a destroyed
// object.
Activity::~Activity() {
    if (launchedActions != &actions_) return;
    launchedActions = nullptr;
    Homepage::best_run_to_watch = nullptr;
}

void Activity::launch(engine::Size frameSize) {
    if (launched_) return;
    launched_ = true;
    launchedActions = &actions_;
    services::JniHelper::registerStaticVoidMethod(services::kActivityClass, "callShare", shareGame);
    services::JniHelper::registerStaticVoidMethod(services::kActivityClass, "rateMe", rateGame);
    services::JniHelper::registerStaticVoidMethod(services::kActivityClass, "shareRun", shareRun);
    services::JniHelper::registerStaticVoidMethod(services::kActivityClass, "watchBestRun", watchBestRun);
    // Set for every launch, none for a replay's: the button stays out of what a replay compares.
    Homepage::best_run_to_watch = nullptr;
    if (actions_.bestRunToWatch && actions_.watchBestRun) Homepage::best_run_to_watch = actions_.bestRunToWatch;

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
    // The director has its sized view and the first scene is chosen before the application's
    // launch code runs.
    GameApplication::setFirstScene(options_.start);
    app->applicationDidFinishLaunching();
}

void Activity::enterBackground() {
    // Losing focus and being minimised can both lead here; the flag lets only the first send
    // paused and stopped, so each pair is matched by one started and resumed.
    if (background_ || !launched_) return;
    background_ = true;
    Java_com_kavaroo_game_AppActivity_nativeOnActivityPaused(env(), activity(), activity());
    engine::AudioEngine::getInstance()->pauseAll();
    engine::Application::getInstance()->applicationDidEnterBackground();
    Java_com_kavaroo_game_AppActivity_nativeOnActivityStopped(env(), activity(), activity());
}

// Undoes enterBackground in reverse: started, application, audio, resumed. With no background
// before it nothing is sent, so a focus event right after launch does not resume twice.
void Activity::enterForeground() {
    if (!background_) return;
    background_ = false;
    Java_com_kavaroo_game_AppActivity_nativeOnActivityStarted(env(), activity(), activity());
    engine::Application::getInstance()->applicationWillEnterForeground();
    engine::AudioEngine::getInstance()->resumeAll();
    Java_com_kavaroo_game_AppActivity_nativeOnActivityResumed(env(), activity(), activity());
}

void Activity::finish() {
    if (finished_ || !launched_) return;
    finished_ = true;
    // From the background, paused and stopped have already been sent, so only destroyed follows;
    // from the foreground all three go out in order.
    if (!background_) {
        Java_com_kavaroo_game_AppActivity_nativeOnActivityPaused(env(), activity(), activity());
        Java_com_kavaroo_game_AppActivity_nativeOnActivityStopped(env(), activity(), activity());
    }
    Java_com_kavaroo_game_AppActivity_nativeOnActivityDestroyed(env(), activity(), activity());
}

}  // namespace shell
