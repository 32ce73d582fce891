#include "bot/player_bot.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "screen.h"
#include "services/overlays.h"

// The moves: the touches the bot hands the frame loop each frame (and lets go of when the
// player takes over), a moved action of the fairness check, and the taps that play again.
namespace bot {

using engine::InputEvent;
using engine::Vec2;

namespace {
constexpr float kAdCloseInset = 52;  // the middle of an advertisement's close cross, from the corner
}  // namespace

const char* kindName(ObstacleKind kind) {
    switch (kind) {
        case ObstacleKind::Fire:
            return "fire";
        case ObstacleKind::Spikes:
            return "spikes";
        case ObstacleKind::Rabbit:
            return "rabbit";
        case ObstacleKind::Bird:
            return "low bird";
        case ObstacleKind::DuckBird:
            return "duck bird";
        case ObstacleKind::Gap:
            return "gap";
        case ObstacleKind::Step:
            return "step";
        case ObstacleKind::Bridge:
            return "bridge";
    }
    return "?";
}

void PlayerBot::touch(std::vector<InputEvent>& out, InputEvent::Kind kind, int id, Vec2 p) {
    InputEvent e;
    e.kind = kind;
    e.id = id;
    e.position = p;
    out.push_back(e);
}

void PlayerBot::letGo(std::vector<InputEvent>& out) {
    const Vec2 pedal = pedal_ ? centre(sceneBox(pedal_)) : Vec2(1100, 100);
    if (pedalHeld_) touch(out, InputEvent::Kind::Up, kPedalTouch, pedal);
    if (duckHeld_ && duckButton_) touch(out, InputEvent::Kind::Up, kDuckTouch, centre(sceneBox(duckButton_)));
    if (bridgeHeld_) touch(out, InputEvent::Kind::Up, kBridgeTouch, buttonPoint_);
    if (jumpHeld_ && jumpButton_) touch(out, InputEvent::Kind::Up, kJumpTouch, centre(sceneBox(jumpButton_)));
    if (tapHeld_) touch(out, InputEvent::Kind::Up, kTapTouch, {640, 400});
    if (buttonHeld_) touch(out, InputEvent::Kind::Up, kButtonTouch, buttonPoint_);
    pedalHeld_ = duckHeld_ = bridgeHeld_ = jumpHeld_ = tapHeld_ = buttonHeld_ = false;
}

void PlayerBot::newRun() {
    ++runs_;
    retryJump_ = 0;
    leaving_ = false;
    chunk_ = 0;
    lastMap_ = nullptr;
    handled_.clear();
    handledEdge_ = -1e9f;
    duckFor_ = nullptr;
    bridgeObstacle_ = -1;
    dropWait_ = 0;
    scrolled_ = 0;
    playFrames_ = 0;
    introDone_ = false;
    tracked_.clear();
}

void PlayerBot::take(uint64_t frame, std::vector<InputEvent>& out) {
    if (stopped_) return;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    const bool seen = look(scene);
    if (handOver_) {
        letGo(out);
        stopped_ = true;
        return;
    }
    if (!seen) return;
    if (playAgainButton_) {
        onResultScreen(out);
        return;
    }
    onResult_ = false;
    if (map_) play(frame, out);
}

// The moved action's touch, at its own frame, whatever the hero is doing then.
bool PlayerBot::pressMoved(uint64_t frame, std::vector<InputEvent>& out) {
    if (movedDone_ || moveFrames_ == 0 || moved_.kind == ObstacleKind::Bridge) return false;
    if (frame != moved_.frame + static_cast<uint64_t>(static_cast<int64_t>(moveFrames_))) return false;
    movedDone_ = true;
    if (moved_.kind == ObstacleKind::DuckBird) {
        if (!duckButton_ || duckHeld_) return false;
        touch(out, InputEvent::Kind::Down, kDuckTouch, centre(sceneBox(duckButton_)));
        duckHeld_ = true;
        return true;
    }
    touch(out, InputEvent::Kind::Down, kJumpTouch, centre(sceneBox(jumpButton_)));
    jumpHeld_ = true;
    return true;
}

void PlayerBot::onResultScreen(std::vector<InputEvent>& out) {
    if (!onResult_) {
        letGo(out);
        onResult_ = true;
        resultFrames_ = 0;
        return;
    }
    if (buttonHeld_) {
        touch(out, InputEvent::Kind::Up, kButtonTouch, buttonPoint_);
        buttonHeld_ = false;
        return;
    }
    // An advertisement may cover the screen, closed by the cross in its top right corner: that
    // first, then play again, and again if the screen is still there. The corner is tapped
    // only while something covers the screen: under it the home menu keeps its sign-in item,
    // which a blind tap would use to sign the player out.
    ++resultFrames_;
    if (resultFrames_ % options_.resultPause == 0) {
        const engine::Director* director = engine::Director::getInstance();
        const Vec2 origin = director->getVisibleOrigin();
        const engine::Size size = director->getVisibleSize();
        const bool corner = services::serviceOverlayCoversScreen();
        buttonPoint_ = corner ? Vec2(origin.x + size.width - kAdCloseInset, origin.y + size.height - kAdCloseInset)
                              : centre(sceneBox(playAgainButton_));
        touch(out, InputEvent::Kind::Down, kButtonTouch, buttonPoint_);
        buttonHeld_ = true;
    }
}

}  // namespace bot
