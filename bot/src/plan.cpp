#include <algorithm>
#include <cmath>

#include "bot/player_bot.h"
#include "engine/button.h"
#include "engine/sprite.h"
#include "screen.h"

// The plan: which thing ahead comes next, what to do at it (jump, duck, stomp, bridge) and
// at which frame, and which obstacles the bot leaves alone on purpose.
namespace bot {

using engine::InputEvent;
using engine::Rect;

namespace {
// How many frames before the hero's front meets a thing's picture the bot starts its action:
// about the middle of the slack that a jump (or a duck) leaves at a thing of that kind. The
// hero rises 224 in 18 frames, hangs and comes down faster; what kills is a box a little
// inside or beside the picture.
constexpr float kFireLead = 5;
constexpr float kSpikesLead = 4.5f;
constexpr float kRabbitLead = 11;      // jumped early, it is stomped as the hero comes down on it
constexpr float kRabbitPassLead = 3;   // jumped late, it passes under the rising hero
constexpr float kStompFrames = 45;     // a stomp's hop (30 frames) and the landing need this long
constexpr float kLowBirdLead = 8;      // a bird near the feet is jumped
constexpr float kDuckLead = 20;        // a bird at head height is ducked under, early: it costs nothing
constexpr float kStepLead = 8;         // frames before the feet's front reaches a step up
constexpr float kJumpReach = 320;      // measured: from the feet's front at take-off to the far side
constexpr float kHigherSideLead = 4;   // measured: frames earlier when the far side is a step higher
constexpr float kFeetWidth = 80;       // the front of the feet, from the hero's left side
constexpr float kStopBeforeEdge = 40;  // where the feet stop before a bridge's gap (the pedal's
                                       // release comes a frame later)
constexpr int kJumpRetries = 8;        // frames a refused jump is pressed again
constexpr int kDropFrames = 32;        // the stick's 0.5 s fall and a frame to spare
constexpr float kShortestStick = 384, kLongestStick = 840;

// Frames of holding the bridge button that grow a stick of at least `length`: the stick's
// scale starts at 1 and grows by 0.2 a frame in single precision, its length is scale x 30.
int holdFramesFor(float length) {
    float scale = 1.0f;
    int frames = 0;
    while (static_cast<int>(scale * 30) < length && scale < 28) {
        scale += 0.2f;
        ++frames;
    }
    return frames;
}
}  // namespace

// The nearest thing ahead that the bot has not acted on yet.
const PlayerBot::Seen* PlayerBot::nextThreat() const {
    for (const Seen& s : seen_) {
        if (s.box.getMaxX() < heroBox_.getMinX()) continue;  // behind
        if (s.node == duckFor_ || std::find(handled_.begin(), handled_.end(), s.node) != handled_.end()) continue;
        return &s;
    }
    return nullptr;
}

int PlayerBot::record(ObstacleKind kind, float sceneLeft, uint64_t frame, float passedSceneX) {
    Action a;
    a.obstacle = obstacles_++;
    a.kind = kind;
    a.mapX = sceneLeft - mapX_;
    a.chunk = chunk_;
    a.frame = frame;
    a.passedAt = scrolled_ + (passedSceneX - heroBox_.getMinX());
    actions_.push_back(a);
    if (onAction_ && kind != ObstacleKind::Bridge) onAction_(a);
    return a.obstacle;
}

void PlayerBot::markHandled(const engine::Node* node) {
    if (handled_.size() >= 8) handled_.erase(handled_.begin());
    handled_.push_back(node);
}

void PlayerBot::play(uint64_t frame, std::vector<InputEvent>& out) {
    if (tapHeld_) {
        touch(out, InputEvent::Kind::Up, kTapTouch, {640, 400});
        tapHeld_ = false;
    }
    if (jumpHeld_) {
        touch(out, InputEvent::Kind::Up, kJumpTouch, centre(sceneBox(jumpButton_)));
        jumpHeld_ = false;
    }
    if (buttonHeld_) {
        touch(out, InputEvent::Kind::Up, kButtonTouch, buttonPoint_);
        buttonHeld_ = false;
    }
    if (!hero_ || !jumpButton_) return;
    if (leaving_ && !startOverlay_) return;  // replay pressed: this scene fades out
    if (startOverlay_) {
        // Every run starts under the overlay: a new scene may even sit where the last one was.
        if (!awaitingStart_) newRun();
        awaitingStart_ = true;
        touch(out, InputEvent::Kind::Down, kTapTouch, {640, 400});
        tapHeld_ = true;
        return;
    }
    awaitingStart_ = false;
    if (!introDone_) {
        introDone_ = jumpButton_->isEnabled();
        if (!introDone_) return;
    }
    const std::string& picture = hero_->getPictureName();
    if (startsWith(picture, "death/") || hero_->getRotation() != 0) {
        if (!deadSeen_) ++deathsSeen_;
        deadSeen_ = true;
        return;  // the farewell plays; the result screen follows
    }
    deadSeen_ = false;
    ++playFrames_;

    if (options_.replayEvery > 0 && runs_ % options_.replayEvery == 0 &&
        playFrames_ == static_cast<uint64_t>(options_.replayAfter) && replayButton_) {
        letGo(out);
        leaving_ = true;
        buttonPoint_ = centre(sceneBox(replayButton_));
        touch(out, InputEvent::Kind::Down, kButtonTouch, buttonPoint_);
        buttonHeld_ = true;
        return;
    }

    if (bridgeButton_ || bridgeHeld_ || dropWait_ > 0) {
        bridge(frame, out);
        return;
    }

    if (!pedalHeld_ && pedal_) {
        touch(out, InputEvent::Kind::Down, kPedalTouch, centre(sceneBox(pedal_)));
        pedalHeld_ = true;
    }

    if (duckFor_) {
        bool stillComing = false;
        for (const Seen& s : seen_)
            if (s.node == duckFor_) stillComing = s.box.getMaxX() >= heroBox_.getMinX() - 4;
        if (!stillComing) {
            touch(out, InputEvent::Kind::Up, kDuckTouch, centre(sceneBox(duckButton_)));
            duckHeld_ = false;
            duckFor_ = nullptr;
        }
    }

    if (pressMoved(frame, out)) return;

    // A jump refused (the feet had just left a step down) is pressed again, as a player would.
    if (retryJump_ > 0) {
        if (picture == "JumpFrame.png") {
            retryJump_ = 0;
        } else if (!jumpHeld_ && jumpButton_->isEnabled()) {
            --retryJump_;
            touch(out, InputEvent::Kind::Down, kJumpTouch, centre(sceneBox(jumpButton_)));
            jumpHeld_ = true;
            return;
        }
    }

    // The next obstacle: a thing coming, or an edge of the ground.
    const Seen* threat = nextThreat();
    float threatFrames = 1e9f;
    if (threat && threat->speed > 0) threatFrames = (threat->box.getMinX() - heroBox_.getMaxX()) / threat->speed;
    float edgeX = 0;
    bool gap = false;
    float edgeFrames = 1e9f;
    if (edgeAhead(edgeX, gap) && std::fabs(edgeX - mapX_ - handledEdge_) > 1 && mapSpeed_ > 0)
        edgeFrames = (edgeX - (heroBox_.getMinX() + kFeetWidth)) / mapSpeed_;
    if (threatFrames > 1e8f && edgeFrames > 1e8f) return;

    const bool moved = isMoved(obstacles_);  // its touch comes at a frame of its own
    // On the ground under any part of the feet (at an edge the middle may be over the gap).
    const float under = std::max(groundTop(heroBox_.getMinX() + 1), groundTop(heroBox_.getMinX() + kFeetWidth - 1));
    const bool standing = picture != "JumpFrame.png" && std::fabs(heroBox_.getMinY() - under) < 14;
    if (edgeFrames <= threatFrames) {
        float far = edgeX;
        while (gap && groundTop(far) == 0 && far < edgeX + 1000) far += tile_;
        // Over a gap, the middle of the take-offs that land: from the feet's front kJumpReach
        // before the far side, to the last frame the feet are on the edge; a higher far side
        // is reached sooner.
        const bool higher = gap && groundTop(far) > heroBox_.getMinY() + 1;
        const float lead =
            gap ? ((kJumpReach - (far - edgeX)) / 10 - kFeetWidth / 10) / 2 + (higher ? kHigherSideLead : 0)
                : kStepLead;
        if (edgeFrames > lead) return;
        if (!jumpButton_->isEnabled()) return;  // on the stick: the jump comes back beyond the gap
        if (!standing && !moved) return;
        const float landing = edgeX + (gap ? 0 : tile_);
        handledEdge_ = edgeX - mapX_;
        const int id = record(gap ? ObstacleKind::Gap : ObstacleKind::Step, edgeX, frame, std::max(landing, far) + 60);
        if (missing(id, gap ? ObstacleKind::Gap : ObstacleKind::Step) || moved) return;
        touch(out, InputEvent::Kind::Down, kJumpTouch, centre(sceneBox(jumpButton_)));
        jumpHeld_ = true;
        retryJump_ = kJumpRetries;
        return;
    }

    float lead = threat->kind == ObstacleKind::Spikes ? kSpikesLead : kFireLead;
    if (threat->kind == ObstacleKind::Rabbit) lead = roomToStomp(*threat) ? kRabbitLead : kRabbitPassLead;
    if (threat->kind == ObstacleKind::Bird) lead = kLowBirdLead;
    if (threat->kind == ObstacleKind::DuckBird) lead = kDuckLead;
    if (threatFrames > lead) return;
    if (threat->kind == ObstacleKind::DuckBird) {
        markHandled(threat->node);
        const int id = record(threat->kind, threat->box.getMinX(), frame, threat->box.getMaxX() + 40);
        if (missing(id, threat->kind) || !duckButton_) return;
        duckFor_ = threat->node;
        if (moved) return;
        if (!duckHeld_) touch(out, InputEvent::Kind::Down, kDuckTouch, centre(sceneBox(duckButton_)));
        duckHeld_ = true;
        return;
    }
    if (!jumpButton_->isEnabled() || duckHeld_) return;
    if (!standing && !moved) return;
    markHandled(threat->node);
    const int id = record(threat->kind, threat->box.getMinX(), frame, threat->box.getMaxX() + 40);
    if (missing(id, threat->kind) || moved) return;
    touch(out, InputEvent::Kind::Down, kJumpTouch, centre(sceneBox(jumpButton_)));
    jumpHeld_ = true;
    retryJump_ = kJumpRetries;
}

bool PlayerBot::missing(int obstacle, ObstacleKind kind) const {
    if (options_.missEvery > 0 && (obstacle + 1) % options_.missEvery == 0) return true;
    switch (options_.mistake) {
        case Mistake::FireNotJumped:
            return kind == ObstacleKind::Fire;
        case Mistake::BirdNotDodged:
            return kind == ObstacleKind::Bird || kind == ObstacleKind::DuckBird;
        case Mistake::GapNotJumped:
            return kind == ObstacleKind::Gap;
        case Mistake::ShortStick:
            return kind == ObstacleKind::Bridge;
        case Mistake::None:
        case Mistake::BurntStick:
            return false;
    }
    return false;
}

// A stomp ends in a hop of half a second in which the hero cannot jump: it is safe only when
// nothing else waits just beyond the rabbit.
bool PlayerBot::roomToStomp(const Seen& rabbit) const {
    for (const Seen& s : seen_) {
        if (s.node == rabbit.node || s.box.getMaxX() < heroBox_.getMinX()) continue;
        // Frames from the rabbit to the next thing: a bird flying in closes faster.
        const float speed = std::max(s.speed, mapSpeed_);
        if (speed > 0 && (s.box.getMinX() - rabbit.box.getMaxX()) / speed < kStompFrames) return false;
    }
    for (float x = heroBox_.getMinX(); x <= rabbit.box.getMaxX() + kStompFrames * std::max(mapSpeed_, 1.0f); x += tile_)
        if (groundTop(x) == 0) return false;
    return true;
}

// At a stick zone: stop, hold the bridge button until the stick is long enough for the gap
// and short of any fire stick beyond it, let it drop, then walk on.
void PlayerBot::bridge(uint64_t frame, std::vector<InputEvent>& out) {
    if (dropWait_ > 0) {
        if (--dropWait_ == 0 && pedal_) {
            bridgeObstacle_ = -1;
            touch(out, InputEvent::Kind::Down, kPedalTouch, centre(sceneBox(pedal_)));
            pedalHeld_ = true;
        }
        return;
    }
    if (!bridgeHeld_) {
        if (!bridgeButton_) return;
        // Walk on to the edge first: from there the screen shows what lies beyond the gap.
        float edgeX = 0;
        bool gap = false;
        if (edgeAhead(edgeX, gap) && gap && edgeX - (heroBox_.getMinX() + kFeetWidth) > kStopBeforeEdge) {
            if (!pedalHeld_ && pedal_) {
                touch(out, InputEvent::Kind::Down, kPedalTouch, centre(sceneBox(pedal_)));
                pedalHeld_ = true;
            }
            return;
        }
        if (pedalHeld_) {
            touch(out, InputEvent::Kind::Up, kPedalTouch, centre(sceneBox(pedal_)));
            pedalHeld_ = false;
        }
        if (duckHeld_) {
            touch(out, InputEvent::Kind::Up, kDuckTouch, centre(sceneBox(duckButton_)));
            duckHeld_ = false;
            duckFor_ = nullptr;
        }
        buttonPoint_ = centre(sceneBox(bridgeButton_));
        touch(out, InputEvent::Kind::Down, kBridgeTouch, buttonPoint_);
        bridgeHeld_ = true;
        bridgePressed_ = frame;
        bridgePlanned_ = 0;
        return;
    }
    // The stick stands at the edge from the frame of the press: plan the hold once it shows.
    if (bridgePlanned_ == 0 && stick_) {
        const Rect stick = sceneBox(stick_);
        bridgeEdge_ = stick.getMidX();
        float far = bridgeEdge_;
        while (groundTop(far) == 0 && far < bridgeEdge_ + 2000) far += tile_;
        float longest = kLongestStick;
        for (const engine::Sprite* f : fireSticks_) {
            const Rect box = sceneBox(f);
            if (box.getMinX() >= bridgeEdge_ && box.getMinX() <= bridgeEdge_ + kLongestStick + 64)
                longest = std::min(longest, box.getMinX() - bridgeEdge_ - 8);
        }
        const float shortest = std::max(kShortestStick, far - bridgeEdge_ - kFeetWidth + 16);
        bridgeObstacle_ = record(ObstacleKind::Bridge, bridgeEdge_, bridgePressed_, far + 200);
        float length = (shortest + longest) / 2;
        // Far enough past a fire stick's edge that the falling stick meets its flame.
        if (options_.mistake == Mistake::BurntStick && longest < kLongestStick)
            length = std::min(kLongestStick, longest + 100);
        bridgePlanned_ = std::max(1, holdFramesFor(length) + (isMoved(bridgeObstacle_) ? moveFrames_ : 0));
        if (missing(bridgeObstacle_, ObstacleKind::Bridge)) bridgePlanned_ = 1;
    }
    if (bridgePlanned_ > 0 && frame >= bridgePressed_ + static_cast<uint64_t>(bridgePlanned_)) {
        touch(out, InputEvent::Kind::Up, kBridgeTouch, buttonPoint_);
        bridgeHeld_ = false;
        dropWait_ = kDropFrames;
        Action& a = actions_[static_cast<size_t>(bridgeObstacle_)];
        a.holdFrames = bridgePlanned_;
        if (onAction_) onAction_(a);
    }
}

}  // namespace bot
