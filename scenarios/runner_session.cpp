#include "runner_session.h"

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/random.h"
#include "engine/user_default.h"

namespace scenarios {

RunnerSession::RunnerSession(const std::string& assetsDir, const std::string& dataDir, uint64_t seed) {
    engine::Director::getInstance()->reset();
    engine::Assets::setRoot(assetsDir);
    engine::UserDefault::setDataDir(dataDir);
    engine::setRandomSeed(seed);
}

RunnerSession::~RunnerSession() {
    engine::Director::getInstance()->reset();
}

Gameplay* RunnerSession::launch() {
    engine::Scene* scene = Gameplay::createScene();
    engine::Director::getInstance()->runWithScene(scene);
    game_ = dynamic_cast<Gameplay*>(scene->getChildren().at(0).get());
    return game_;
}

Gameplay* RunnerSession::startRun() {
    if (!game_) launch();
    driver_.tap(kFirstTapTouch, kFirstTapPoint);
    frames(kIntroFrames);
    return game_;
}

}  // namespace scenarios
