#include "GameApplication.h"

#include <android/log.h>

#include <stdexcept>

#include "AchievementGoals.h"
#include "SceneTable.h"
#include "engine/director.h"
#include "engine/user_default.h"
#include "engine/view.h"
#include "firebase/admob.h"
#include "firebase/app.h"
#include "services/deployment.h"
#include "services/jni_helper.h"
#include "services/overlays.h"

using namespace engine;

namespace {
// The start-up code's four sizes (width x height in design units).
struct Resolution {
    float width, height;
};
// With all four sizes equal, each branch of the scale choice at launch gives min(720/720,
// 1280/1280) = 1.
constexpr Resolution kDesignResolution{1280, 720};
constexpr Resolution kSmallResolution{1280, 720};
constexpr Resolution kMediumResolution{1280, 720};
constexpr Resolution kLargeResolution{1280, 720};

// The smaller of two ratios, as the start-up code takes it.
float smaller(float heightRatio, float widthRatio) {
    return heightRatio > widthRatio ? widthRatio : heightRatio;
}

std::string& firstScene() {
    // A function-local static is built on first use, so a name can be stored at any point before
    // launch without depending on the order of static initialisation.
    static std::string name;
    return name;
}
}  // namespace

void applicationLaunchHook(JNIEnv* env) {
    (void)env;
    __android_log_print(ANDROID_LOG_DEBUG, "main", "applicationLaunchHook");
    // Reached through Application::getInstance() for the life of the process; a process that
    // launches the game again (a replay after a replay) keeps the one it has.
    if (!Application::getInstance()) new GameApplication();
}

void GameApplication::setFirstScene(const std::string& name) {
    // Stored unchecked; an unknown name is only noticed at launch.
    firstScene() = name;
}

void GameApplication::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    // Given to the GLView class, not to a view object, so no view has to exist yet.
    GLView::setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) {
        view = GLView::create("Kavaroo");
        director->setOpenGLView(view);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);
    // The whole design area on every screen shape, the world drawn on into the margins: a
    // cover-and-crop view would cut the controls off the top and bottom of a 20:9 phone.
    view->setDesignResolutionSize(kDesignResolution.width, kDesignResolution.height, ResolutionPolicy::FIT_AND_EXTEND);

    Size frame = view->getFrameSize();
    float scale;
    if (frame.height > kMediumResolution.height) {
        scale = smaller(kLargeResolution.height / kDesignResolution.height,
                        kLargeResolution.width / kDesignResolution.width);
    } else if (frame.height > kSmallResolution.height) {
        scale = smaller(kMediumResolution.height / kDesignResolution.height,
                        kMediumResolution.width / kDesignResolution.width);
    } else {
        scale = smaller(kSmallResolution.height / kDesignResolution.height,
                        kSmallResolution.width / kDesignResolution.width);
    }
    director->setContentScaleFactor(scale);

    firebase::App* app = firebase::App::Create(firebase::AppOptions(), services::JniHelper::getEnv(),
                                               services::JniHelper::getActivity());
    // Without an application there are no ads; the rest of the launch does not need them.
    if (app) {
        firebase::admob::Initialize(*app, ADMOB_APP_ID);
        firebase::admob::Initialize(*app);
    }

    // The local achievements screen shows how far the player is, from the game's totals.
    gpg::setAchievementProgress(achievement_progress);

    // The totals are written at every coin; when the disk refuses them the player is told,
    // above every screen, until a write goes through again.
    services::setStandingNotice([] {
        const std::string& problem = UserDefault::getInstance()->writeProblem();
        return problem.empty() ? std::string() : "PROGRESS NOT SAVED: " + problem;
    });

    const std::string& name = firstScene().empty() ? std::string(kLaunchSceneName) : firstScene();
    const SceneEntry* first = findSceneByStartName(name);
    if (!first) throw std::invalid_argument("no screen is called '" + name + "'");
    director->runWithScene(first->createScene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
}

void GameApplication::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
}
