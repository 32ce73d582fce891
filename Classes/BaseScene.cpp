#include "BaseScene.h"

#include <mutex>

#include "SceneFactory.h"
#include "StateManager.h"
#include "engine/director.h"
#include "sdkbox/gpg_wrapper.h"

using namespace engine;

// Shared by the panel, its listener and its queued tasks. `panel` is cleared by the panel's
// destructor; `mutex` keeps it from being cleared while the service thread is inside the
// panel, and guards `services` against the service thread reading it while set-up writes it.
struct BaseScene::Link {
    std::mutex mutex;
    BaseScene* panel = nullptr;
};

BaseScene* BaseScene::create() {
    return createScreen<BaseScene>();
}

Scene* BaseScene::createScene() {
    return createScreenScene<BaseScene>();
}

BaseScene::BaseScene() : link_(std::make_shared<Link>()) {
    link_->panel = this;
}

BaseScene::~BaseScene() {
    std::lock_guard<std::mutex> lock(link_->mutex);
    link_->panel = nullptr;
}

Label* BaseScene::add_panel_label(Vec2 anchor, Vec2 position) {
    Label* label = Label::createWithTTF("", "arial.ttf", 32, Size(0, 0), TextHAlignment::LEFT, TextVAlignment::TOP);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    addChild(label);
    return label;
}

bool BaseScene::init() {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();

    Label* caption = Label::createWithTTF("Sign In", "arial.ttf", 32);
    connectItem = MenuItem::createWithLabel(caption, [this](MenuItem* sender) { onConnect(sender); });
    Menu* menu = Menu::create({connectItem});
    menu->alignItemsVerticallyWithPadding(5);
    menu->setPosition(win.width - 100, win.height - 50);
    addChild(menu);

    topLabel = add_panel_label({0.5f, 0.5f}, {win.width / 2, win.height - 50});
    lowerLeftLabel = add_panel_label({0, 0}, {200, 30});
    lowerRightLabel = add_panel_label({0, 0}, {win.width - 200, 65});

    initGPG();
    return true;
}

void BaseScene::onPrevScene(Node*) {}

void BaseScene::onNextScene(Node*) {}

void BaseScene::setTitle(const std::string&) {}

void BaseScene::initGPG() {
    std::shared_ptr<Link> link = link_;
    StateManager::setCallback([link](gpg::AuthOperation, gpg::AuthStatus) {
        std::lock_guard<std::mutex> lock(link->mutex);
        if (link->panel) link->panel->updateConnectionStatus();
    });

    std::unique_ptr<gpg::AndroidPlatformConfiguration> configuration = CreatePlatformConfiguration();
    StateManager::Init(*configuration);
    configuration.reset();
    {
        std::lock_guard<std::mutex> lock(link_->mutex);
        services = StateManager::GetGameServices();
    }

    if (!StateManager::IsSignedIn()) {
        // Without a service object there is no one to ask.
        if (services) StateManager::SignIn();
    } else {
        updateConnectionStatus();
    }
}

void BaseScene::onConnect(Node*) {
    if (!services) return;
    if (services->IsAuthorized()) {
        services->SignOut();
    } else {
        services->StartAuthorizationUI();
    }
    updateConnectionStatus();
}

void BaseScene::updateConnectionStatus() {
    if (!services) return;
    queue_status_task(services->IsAuthorized());
}

// One task per answer, on a later main-thread tick. The panel shows the same "Sign In" caption
// and empty labels whether or not the player is signed in, so the task only has to make sure
// that its panel is still there before anything of the panel is touched.
void BaseScene::queue_status_task(bool authorized) {
    std::shared_ptr<Link> link = link_;
    Director::getInstance()->getScheduler()->runOnMainThread([link, authorized] {
        std::lock_guard<std::mutex> lock(link->mutex);
        if (!link->panel) return;
        (void)authorized;  // both states look alike
    });
}

// The plug-in layer reports its events here; the game has no scripting side to pass them to.
void sdkbox::GPGWrapper::NotifyToScripting(int, const std::string&) {}
