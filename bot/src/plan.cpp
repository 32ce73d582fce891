#include <algorithm>
#include <cmath>

#include "bot/game_facts.h"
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
}  // namespace

// The nearest thing ahead that the bot has not acted on yet.
const PlayerBot::Seen* PlayerBot::nextThreat() const {
    for (const Seen& s : sight_.things) {
        if (s.box.getMaxX() < sight_.heroBox.getMinX()) continue;  // behind
        if (s.node == plan_.duckFor ||
            std::find(plan_.handled.begin(), plan_.handled.end(), s.node) != plan_.handled.end())
            continue;
        return &s;
    }
    return nullptr;
}

int PlayerBot::record(ObstacleKind kind, float sceneLeft, uint64_t frame, float passedSceneX) {
    Action a;
    a.obstacle = plan_.obstacles++;
    a.kind = kind;
    a.mapX = sceneLeft - scroll_.mapX;
    a.chunk = scroll_.chunk;
    a.frame = frame;
    a.passedAt = scroll_.scrolled + (passedSceneX - sight_.heroBox.getMinX());
    actions_.push_back(a);
    if (onAction_ && kind != ObstacleKind::Bridge) onAction_(a);
    return a.obstacle;
}

void PlayerBot::markHandled(const engine::Node* node) {
    if (plan_.handled.size() >= 8) plan_.handled.erase(plan_.handled.begin());
    plan_.handled.push_back(node);
}

void PlayerBot::play(uint64_t frame, std::vector<InputEvent>& out) {
    if (held_.tap) {
        touch(out, InputEvent::Kind::Up, kTapTouch, {640, 400});
        held_.tap = false;
    }
    if (held_.jump) {
        touch(out, InputEvent::Kind::Up, kJumpTouch, centre(sceneBox(sight_.jumpButton)));
        held_.jump = false;
    }
    if (held_.button) {
        touch(out, InputEvent::Kind::Up, kButtonTouch, held_.buttonPoint);
        held_.button = false;
    }
    if (!sight_.hero || !sight_.jumpButton) return;
    if (run_.leaving && !sight_.startOverlay) return;  // replay pressed: this scene fades out
    if (sight_.startOverlay) {
        // Every run starts under the overlay: a new scene may even sit where the last one was.
        if (!run_.awaitingStart) newRun();
        run_.awaitingStart = true;
        touch(out, InputEvent::Kind::Down, kTapTouch, {640, 400});
        held_.tap = true;
        return;
    }
    run_.awaitingStart = false;
    if (!run_.introDone) {
        run_.introDone = sight_.jumpButton->isEnabled();
        if (!run_.introDone) return;
    }
    const std::string& picture = sight_.hero->getPictureName();
    if (startsWith(picture, facts::kHeroDeathFolder) || sight_.hero->getRotation() != 0) {
        if (!run_.deadSeen) ++run_.deathsSeen;
        run_.deadSeen = true;
        return;  // the farewell plays; the result screen follows
    }
    run_.deadSeen = false;
    ++run_.playFrames;

    if (options_.replayEvery > 0 && run_.runs % options_.replayEvery == 0 &&
        run_.playFrames == static_cast<uint64_t>(options_.replayAfter) && sight_.replayButton) {
        letGo(out);
        run_.leaving = true;
        held_.buttonPoint = centre(sceneBox(sight_.replayButton));
        touch(out, InputEvent::Kind::Down, kButtonTouch, held_.buttonPoint);
        held_.button = true;
        return;
    }

    if (sight_.bridgeButton || held_.bridge || stickPlan_.dropWait > 0) {
        bridge(frame, out);
        return;
    }

    if (!held_.pedal && sight_.pedal) {
        touch(out, InputEvent::Kind::Down, kPedalTouch, centre(sceneBox(sight_.pedal)));
        held_.pedal = true;
    }

    if (plan_.duckFor) {
        bool stillComing = false;
        for (const Seen& s : sight_.things)
            if (s.node == plan_.duckFor) stillComing = s.box.getMaxX() >= sight_.heroBox.getMinX() - 4;
        if (!stillComing) {
            touch(out, InputEvent::Kind::Up, kDuckTouch, centre(sceneBox(sight_.duckButton)));
            held_.duck = false;
            plan_.duckFor = nullptr;
        }
    }

    if (pressMoved(frame, out)) return;

    // A jump refused (the feet had just left a step down) is pressed again, as a player would.
    if (plan_.retryJump > 0) {
        if (picture == facts::kHeroJumping) {
            plan_.retryJump = 0;
        } else if (!held_.jump && sight_.jumpButton->isEnabled()) {
            --plan_.retryJump;
            touch(out, InputEvent::Kind::Down, kJumpTouch, centre(sceneBox(sight_.jumpButton)));
            held_.jump = true;
            return;
        }
    }

    // The next obstacle: a thing coming, or an edge of the ground.
    const Seen* threat = nextThreat();
    float threatFrames = 1e9f;
    if (threat && threat->speed > 0) threatFrames = (threat->box.getMinX() - sight_.heroBox.getMaxX()) / threat->speed;
    float edgeX = 0;
    bool gap = false;
    float edgeFrames = 1e9f;
    if (edgeAhead(edgeX, gap) && std::fabs(edgeX - scroll_.mapX - plan_.handledEdge) > 1 && scroll_.mapSpeed > 0)
        edgeFrames = (edgeX - (sight_.heroBox.getMinX() + kFeetWidth)) / scroll_.mapSpeed;
    if (threatFrames > 1e8f && edgeFrames > 1e8f) return;

    const bool moved = isMoved(plan_.obstacles);  // its touch comes at a frame of its own
    // On the ground under any part of the feet (at an edge the middle may be over the gap).
    const float under =
        std::max(groundTop(sight_.heroBox.getMinX() + 1), groundTop(sight_.heroBox.getMinX() + kFeetWidth - 1));
    const bool standing = picture != facts::kHeroJumping && std::fabs(sight_.heroBox.getMinY() - under) < 14;
    if (edgeFrames <= threatFrames) {
        float far = edgeX;
        while (gap && groundTop(far) == 0 && far < edgeX + 1000) far += ground_.tile;
        // Over a gap, the middle of the take-offs that land: from the feet's front kJumpReach
        // before the far side, to the last frame the feet are on the edge; a higher far side
        // is reached sooner.
        const bool higher = gap && groundTop(far) > sight_.heroBox.getMinY() + 1;
        const float lead =
            gap ? ((kJumpReach - (far - edgeX)) / 10 - kFeetWidth / 10) / 2 + (higher ? kHigherSideLead : 0)
                : kStepLead;
        if (edgeFrames > lead) return;
        if (!sight_.jumpButton->isEnabled()) return;  // on the stick: the jump comes back beyond the gap
        if (!standing && !moved) return;
        const float landing = edgeX + (gap ? 0 : ground_.tile);
        plan_.handledEdge = edgeX - scroll_.mapX;
        const int id = record(gap ? ObstacleKind::Gap : ObstacleKind::Step, edgeX, frame, std::max(landing, far) + 60);
        if (missing(id, gap ? ObstacleKind::Gap : ObstacleKind::Step) || moved) return;
        touch(out, InputEvent::Kind::Down, kJumpTouch, centre(sceneBox(sight_.jumpButton)));
        held_.jump = true;
        plan_.retryJump = kJumpRetries;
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
        if (missing(id, threat->kind) || !sight_.duckButton) return;
        plan_.duckFor = threat->node;
        if (moved) return;
        if (!held_.duck) touch(out, InputEvent::Kind::Down, kDuckTouch, centre(sceneBox(sight_.duckButton)));
        held_.duck = true;
        return;
    }
    if (!sight_.jumpButton->isEnabled() || held_.duck) return;
    if (!standing && !moved) return;
    markHandled(threat->node);
    const int id = record(threat->kind, threat->box.getMinX(), frame, threat->box.getMaxX() + 40);
    if (missing(id, threat->kind) || moved) return;
    touch(out, InputEvent::Kind::Down, kJumpTouch, centre(sceneBox(sight_.jumpButton)));
    held_.jump = true;
    plan_.retryJump = kJumpRetries;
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
    for (const Seen& s : sight_.things) {
        if (s.node == rabbit.node || s.box.getMaxX() < sight_.heroBox.getMinX()) continue;
        // Frames from the rabbit to the next thing: a bird flying in closes faster.
        const float speed = std::max(s.speed, scroll_.mapSpeed);
        if (speed > 0 && (s.box.getMinX() - rabbit.box.getMaxX()) / speed < kStompFrames) return false;
    }
    for (float x = sight_.heroBox.getMinX();
         x <= rabbit.box.getMaxX() + kStompFrames * std::max(scroll_.mapSpeed, 1.0f); x += ground_.tile)
        if (groundTop(x) == 0) return false;
    return true;
}

// At a stick zone: stop, hold the bridge button until the stick is long enough for the gap
// and short of any fire stick beyond it, let it drop, then walk on.
void PlayerBot::bridge(uint64_t frame, std::vector<InputEvent>& out) {
    if (stickPlan_.dropWait > 0) {
        if (--stickPlan_.dropWait == 0 && sight_.pedal) {
            stickPlan_.obstacle = -1;
            touch(out, InputEvent::Kind::Down, kPedalTouch, centre(sceneBox(sight_.pedal)));
            held_.pedal = true;
        }
        return;
    }
    if (!held_.bridge) {
        if (!sight_.bridgeButton) return;
        // Walk on to the edge first: from there the screen shows what lies beyond the gap.
        float edgeX = 0;
        bool gap = false;
        if (edgeAhead(edgeX, gap) && gap && edgeX - (sight_.heroBox.getMinX() + kFeetWidth) > kStopBeforeEdge) {
            if (!held_.pedal && sight_.pedal) {
                touch(out, InputEvent::Kind::Down, kPedalTouch, centre(sceneBox(sight_.pedal)));
                held_.pedal = true;
            }
            return;
        }
        if (held_.pedal) {
            touch(out, InputEvent::Kind::Up, kPedalTouch, centre(sceneBox(sight_.pedal)));
            held_.pedal = false;
        }
        if (held_.duck) {
            touch(out, InputEvent::Kind::Up, kDuckTouch, centre(sceneBox(sight_.duckButton)));
            held_.duck = false;
            plan_.duckFor = nullptr;
        }
        held_.buttonPoint = centre(sceneBox(sight_.bridgeButton));
        touch(out, InputEvent::Kind::Down, kBridgeTouch, held_.buttonPoint);
        held_.bridge = true;
        stickPlan_.pressedAt = frame;
        stickPlan_.holdFrames = 0;
        return;
    }
    // The stick stands at the edge from the frame of the press: plan the hold once it shows.
    if (stickPlan_.holdFrames == 0 && sight_.stick) {
        const Rect stick = sceneBox(sight_.stick);
        stickPlan_.edge = stick.getMidX();
        float far = stickPlan_.edge;
        while (groundTop(far) == 0 && far < stickPlan_.edge + 2000) far += ground_.tile;
        float longest = kLongestStick;
        for (const engine::Sprite* f : sight_.fireSticks) {
            const Rect box = sceneBox(f);
            if (box.getMinX() >= stickPlan_.edge && box.getMinX() <= stickPlan_.edge + kLongestStick + 64)
                longest = std::min(longest, box.getMinX() - stickPlan_.edge - 8);
        }
        const float shortest = std::max(kShortestStick, far - stickPlan_.edge - kFeetWidth + 16);
        stickPlan_.obstacle = record(ObstacleKind::Bridge, stickPlan_.edge, stickPlan_.pressedAt, far + 200);
        float length = (shortest + longest) / 2;
        // Far enough past a fire stick's edge that the falling stick meets its flame.
        if (options_.mistake == Mistake::BurntStick && longest < kLongestStick)
            length = std::min(kLongestStick, longest + 100);
        stickPlan_.holdFrames =
            std::max(1, facts::holdFramesFor(length) + (isMoved(stickPlan_.obstacle) ? move_.frames : 0));
        if (missing(stickPlan_.obstacle, ObstacleKind::Bridge)) stickPlan_.holdFrames = 1;
    }
    if (stickPlan_.holdFrames > 0 && frame >= stickPlan_.pressedAt + static_cast<uint64_t>(stickPlan_.holdFrames)) {
        touch(out, InputEvent::Kind::Up, kBridgeTouch, held_.buttonPoint);
        held_.bridge = false;
        stickPlan_.dropWait = kDropFrames;
        Action& a = actions_[static_cast<size_t>(stickPlan_.obstacle)];
        a.holdFrames = stickPlan_.holdFrames;
        if (onAction_) onAction_(a);
    }
}

}  // namespace bot
