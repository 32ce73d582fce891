#include "Splash.h"

#include "Homepage.h"
#include "SceneFactory.h"
#include "WorldMargins.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/sprite.h"

using namespace engine;

namespace {
// The strip of grass and soil along the bottom of the picture, in units.
constexpr float kBackdropGround = 126;
}  // namespace

Splash* Splash::create() {
    return createScreen<Splash>();
}

Scene* Splash::createScene() {
    return createScreenScene<Splash>();
}

bool Splash::init() {
    if (!Layer::init()) return false;
    Director* director = Director::getInstance();
    // Two fifths of the way up what the view shows, margins included: on a wider or taller
    // screen the view shows the whole design area and more, and the mark follows that.
    const Vec2 visibleOrigin = director->getVisibleOrigin();
    const Size visibleSize = director->getVisibleSize();

    // The picture is centred on the design area and drawn on into the margins.
    Sprite* picture = Sprite::create("Splash-screen.png");
    picture->setPosition(640, 360);
    addChild(picture, 0);
    static constexpr const char* kRows[] = {"bg1.png", "bg2.png", "bg3.png", "bg4.png", "bg5.png"};
    margins::extend_backdrop(picture, {kRows, 5, nullptr, nullptr, kBackdropGround});

    Sprite* mark = Sprite::create("load.png");
    mark->setScale(0.6f);
    mark->setPosition(visibleOrigin.x + visibleSize.width / 2, visibleOrigin.y + visibleSize.height / 2.5f);
    addChild(mark, 1);

    // NOTE: removing a node with clean-up ends the sequence it runs (and so any action after
    // it), so the removal and the hand-over share the last step: the mark goes first, then
    // the home menu is built.
    mark->runAction(Sequence::create(RotateBy::create(kTurnSeconds, 360), RotateBy::create(kTurnSeconds, 360),
                                     CallFunc::create([mark] {
                                         mark->removeFromParentAndCleanup(true);
                                         Director::getInstance()->replaceScene(Homepage::createScene(), kFadeSeconds);
                                     })));
    return true;
}
