#include "Splash.h"

#include "Homepage.h"
#include "SceneFactory.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/sprite.h"

using namespace engine;

Splash* Splash::create() {
    return createScreen<Splash>();
}

Scene* Splash::createScene() {
    return createScreenScene<Splash>();
}

bool Splash::init() {
    if (!Layer::init()) return false;
    Director* director = Director::getInstance();
    const Size visibleSize = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();

    // The picture is centred on the design area; on a screen of another shape the crop cuts
    // its edges, while the mark below follows the part that shows.
    Sprite* picture = Sprite::create("Splash-screen.png");
    picture->setPosition(640, 360);
    addChild(picture, 0);

    Sprite* mark = Sprite::create("load.png");
    mark->setScale(0.6f);
    mark->setPosition(origin.x + visibleSize.width / 2, origin.y + visibleSize.height / 2.5f);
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
