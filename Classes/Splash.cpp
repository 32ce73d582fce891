#include "Splash.h"

#include <algorithm>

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
    // The part of the design area that shows: all of it when the view fits it in whole and
    // draws the world on into the margins. The mark stands in that part, so a margin (however
    // tall, on a phone held upright) never carries it off the picture.
    const Size design = director->getWinSize();
    const Vec2 visibleOrigin = director->getVisibleOrigin();
    const Size visibleSize = director->getVisibleSize();
    const float left = std::max(0.0f, visibleOrigin.x), bottom = std::max(0.0f, visibleOrigin.y);
    const Vec2 origin{left, bottom};
    const Size shown{std::min(design.width, visibleOrigin.x + visibleSize.width) - left,
                     std::min(design.height, visibleOrigin.y + visibleSize.height) - bottom};

    // The picture is centred on the design area and drawn on into the margins.
    Sprite* picture = Sprite::create("Splash-screen.png");
    picture->setPosition(640, 360);
    addChild(picture, 0);
    static constexpr const char* kRows[] = {"bg1.png", "bg2.png", "bg3.png", "bg4.png", "bg5.png"};
    margins::extend_backdrop(picture, {kRows, 5, nullptr, nullptr, kBackdropGround});

    Sprite* mark = Sprite::create("load.png");
    mark->setScale(0.6f);
    mark->setPosition(origin.x + shown.width / 2, origin.y + shown.height / 2.5f);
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
