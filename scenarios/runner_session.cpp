/*
 * Turns presses of the controls into touches stamped with a coming frame number. Each one passes
 * through send(), which schedules it with the headless driver and keeps a copy in sent_; the game
 * sees it only once frames are run. launch() and attach() set the runner pointer that startRun()
 * relies on.
 */
#include "runner_session.h"

#include "engine/director.h"

namespace scenarios {

RunnerSession::RunnerSession(const std::string& assetsDir, const std::string& dataDir, uint64_t seed) {
    engine::startAfresh(assetsDir, dataDir, seed);
}

RunnerSession::~RunnerSession() {
    engine::endRun();
}

Gameplay* RunnerSession::launch() {
    engine::Scene* scene = Gameplay::createScene();
    engine::Director::getInstance()->runWithScene(scene);
    // The runner is expected as the scene's first child; a child of another type leaves game_
    // null.
    game_ = dynamic_cast<Gameplay*>(scene->getChildren().at(0).get());
    return game_;
}

Gameplay* RunnerSession::attach() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    game_ =
        scene && !scene->getChildren().empty() ? dynamic_cast<Gameplay*>(scene->getChildren().at(0).get()) : nullptr;
    return game_;
}

Gameplay* RunnerSession::startRun() {
    if (!game_) launch();
    send(engine::InputEvent::Kind::Down, kFirstTapTouch, kFirstTapPoint);
    send(engine::InputEvent::Kind::Up, kFirstTapTouch, kFirstTapPoint, 1);
    frames(kIntroFrames);
    return game_;
}

void RunnerSession::tapJump() {
    send(engine::InputEvent::Kind::Down, kJumpTouch, Gameplay::kJumpButtonPosition);
    send(engine::InputEvent::Kind::Up, kJumpTouch, Gameplay::kJumpButtonPosition, 1);
}

void RunnerSession::tapReplay() {
    send(engine::InputEvent::Kind::Down, kReplayTouch, Gameplay::kReplayButtonPosition);
    send(engine::InputEvent::Kind::Up, kReplayTouch, Gameplay::kReplayButtonPosition, 1);
}

bool RunnerSession::frameWith(engine::InputSource& player) {
    std::vector<engine::InputEvent> touches;
    // Asks for the frame number send() will stamp, so these touches land in the frame run below.
    player.take(driver_.frame() + 1, touches);
    for (const engine::InputEvent& t : touches) send(t.kind, t.id, t.position);
    return frames(1) == 1;
}

void RunnerSession::send(engine::InputEvent::Kind kind, int id, engine::Vec2 point, int afterFrames) {
    engine::ScriptedInput input;
    // After 10 frames, a tap's Down gets frame 11 and its Up, with afterFrames 1, frame 12.
    input.frame = driver_.frame() + 1 + static_cast<uint64_t>(afterFrames);
    input.event.kind = kind;
    input.event.id = id;
    input.event.position = point;
    driver_.schedule(input);
    sent_.push_back(input);
}

}  // namespace scenarios
