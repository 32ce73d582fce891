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
    const Vec2 pedal = sight_.pedal ? centre(sceneBox(sight_.pedal)) : Vec2(1100, 100);
    if (held_.pedal) touch(out, InputEvent::Kind::Up, kPedalTouch, pedal);
    if (held_.duck && sight_.duckButton)
        touch(out, InputEvent::Kind::Up, kDuckTouch, centre(sceneBox(sight_.duckButton)));
    if (held_.bridge) touch(out, InputEvent::Kind::Up, kBridgeTouch, held_.buttonPoint);
    if (held_.jump && sight_.jumpButton)
        touch(out, InputEvent::Kind::Up, kJumpTouch, centre(sceneBox(sight_.jumpButton)));
    if (held_.tap) touch(out, InputEvent::Kind::Up, kTapTouch, {640, 400});
    if (held_.button) touch(out, InputEvent::Kind::Up, kButtonTouch, held_.buttonPoint);
    held_.pedal = held_.duck = held_.bridge = held_.jump = held_.tap = held_.button = false;
}

void PlayerBot::newRun() {
    ++run_.runs;
    plan_.retryJump = 0;
    run_.leaving = false;
    scroll_.chunk = 0;
    scroll_.lastMap = nullptr;
    plan_.handled.clear();
    plan_.handledEdge = -1e9f;
    plan_.duckFor = nullptr;
    stickPlan_.obstacle = -1;
    stickPlan_.dropWait = 0;
    scroll_.scrolled = 0;
    run_.playFrames = 0;
    run_.introDone = false;
    scroll_.tracked.clear();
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
    if (sight_.playAgainButton) {
        onResultScreen(out);
        return;
    }
    run_.onResult = false;
    if (sight_.map) play(frame, out);
}

// The moved action's touch, at its own frame, whatever the hero is doing then.
bool PlayerBot::pressMoved(uint64_t frame, std::vector<InputEvent>& out) {
    if (move_.done || move_.frames == 0 || move_.action.kind == ObstacleKind::Bridge) return false;
    if (frame != move_.action.frame + static_cast<uint64_t>(static_cast<int64_t>(move_.frames))) return false;
    move_.done = true;
    if (move_.action.kind == ObstacleKind::DuckBird) {
        if (!sight_.duckButton || held_.duck) return false;
        touch(out, InputEvent::Kind::Down, kDuckTouch, centre(sceneBox(sight_.duckButton)));
        held_.duck = true;
        return true;
    }
    touch(out, InputEvent::Kind::Down, kJumpTouch, centre(sceneBox(sight_.jumpButton)));
    held_.jump = true;
    return true;
}

void PlayerBot::onResultScreen(std::vector<InputEvent>& out) {
    if (!run_.onResult) {
        letGo(out);
        run_.onResult = true;
        run_.resultFrames = 0;
        return;
    }
    if (held_.button) {
        touch(out, InputEvent::Kind::Up, kButtonTouch, held_.buttonPoint);
        held_.button = false;
        return;
    }
    // An advertisement may cover the screen, closed by the cross in its top right corner: that
    // first, then play again, and again if the screen is still there. The corner is tapped
    // only while something covers the screen: under it the home menu keeps its sign-in item,
    // which a blind tap would use to sign the player out.
    ++run_.resultFrames;
    if (run_.resultFrames % options_.resultPause == 0) {
        const engine::Director* director = engine::Director::getInstance();
        const Vec2 origin = director->getVisibleOrigin();
        const engine::Size size = director->getVisibleSize();
        const bool corner = services::serviceOverlayCoversScreen();
        held_.buttonPoint = corner ? Vec2(origin.x + size.width - kAdCloseInset, origin.y + size.height - kAdCloseInset)
                                   : centre(sceneBox(sight_.playAgainButton));
        touch(out, InputEvent::Kind::Down, kButtonTouch, held_.buttonPoint);
        held_.button = true;
    }
}

}  // namespace bot
