#include "bot/player_bot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/button.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/tmx_map.h"
#include "services/overlays.h"

namespace bot {

using engine::InputEvent;
using engine::Rect;
using engine::Vec2;

namespace {
// How many frames before the hero's front meets a thing's picture the bot starts its action:
// about the middle of the slack that a jump (or a duck) leaves at a thing of that kind. The
// hero rises 224 in 18 frames, hangs and comes down faster; what kills is a box a little
// inside or beside the picture.
constexpr float kFireLead = 5;
constexpr float kSpikesLead = 4.5f;
constexpr float kRabbitLead = 11;        // jumped early, it is stomped as the hero comes down on it
constexpr float kRabbitPassLead = 3;     // jumped late, it passes under the rising hero
constexpr float kStompFrames = 45;       // a stomp's hop (30 frames) and the landing need this long
constexpr float kLowBirdLead = 8;        // a bird near the feet is jumped
constexpr float kDuckLead = 20;          // a bird at head height is ducked under, early: it costs nothing
constexpr float kStepLead = 8;           // frames before the feet's front reaches a step up
constexpr float kJumpReach = 320;        // measured: from the feet's front at take-off to the far side
constexpr float kHigherSideLead = 4;     // measured: frames earlier when the far side is a step higher
constexpr float kLookAhead = 900;        // units ahead of the hero that the bot looks at
constexpr float kFeetWidth = 80;         // the front of the feet, from the hero's left side
constexpr float kStepClimbed = 64;       // steps up to this height the feet climb on their own
constexpr float kJumpedBirdHeight = 60;  // a bird lower than this above the feet is jumped
constexpr float kStandingHeight = 136;   // a bird above this clears the standing hero
constexpr float kStopBeforeEdge = 40;    // where the feet stop before a bridge's gap (the pedal's
                                         // release comes a frame later)
constexpr int kJumpRetries = 8;          // frames a refused jump is pressed again
constexpr int kDropFrames = 32;          // the stick's 0.5 s fall and a frame to spare
constexpr float kAdCloseInset = 52;      // the middle of an advertisement's close cross, from the corner
constexpr float kShortestStick = 384, kLongestStick = 840;

// The number in a sheet frame name such as "41.png", or -1.
int frameNumber(const std::string& name) {
    if (name.size() != 6 || std::strcmp(name.c_str() + 2, ".png") != 0) return -1;
    if (name[0] < '0' || name[0] > '9' || name[1] < '0' || name[1] > '9') return -1;
    return (name[0] - '0') * 10 + (name[1] - '0');
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool isHeroPicture(const std::string& name) {
    if (name == "hero.png" || name == "hero_down.png" || name == "JumpFrame.png") return true;
    if (startsWith(name, "taptotouch/") || startsWith(name, "death/")) return true;
    const int n = frameNumber(name);
    return n == -1 ? name.size() == 5 && name[0] >= '1' && name[0] <= '6' && name.compare(1, 4, ".png") == 0 : false;
}

// A node's box in the scene.
Rect sceneBox(const engine::Node* node) {
    const Rect box = node->getBoundingBox();
    const engine::Node* parent = node->getParent();
    const Vec2 origin = parent ? parent->toWorld(box.origin) : box.origin;
    return Rect(origin.x, origin.y, box.size.width, box.size.height);
}

Vec2 centre(const Rect& r) {
    return {r.getMidX(), r.getMidY()};
}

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

// Finds the screen's layer and what is on it. Returns false when there is nothing to play.
bool PlayerBot::look(engine::Scene* scene) {
    layer_ = nullptr;
    hero_ = nullptr;
    map_ = nullptr;
    jumpButton_ = duckButton_ = bridgeButton_ = replayButton_ = playAgainButton_ = nullptr;
    pedal_ = nullptr;
    startOverlay_ = false;
    hasWater_ = false;
    stick_ = nullptr;
    seen_.clear();
    fireSticks_.clear();
    if (!scene) return false;
    for (const auto& child : scene->getChildren()) {
        for (const auto& node : child->getChildren()) {
            engine::Node* n = node.get();
            if (auto* map = dynamic_cast<engine::TMXTiledMap*>(n)) {
                map_ = map;
            } else if (auto* button = dynamic_cast<engine::Button*>(n)) {
                const std::string& picture = button->getNormalPicture();
                if (picture == "jump.png") jumpButton_ = button;
                if (picture == "down.png") duckButton_ = button;
                if (picture == "bridge.png") bridgeButton_ = button;
                if (picture == "replay.png") replayButton_ = button;
                if (picture == "refresh.png" || picture == "play.png") playAgainButton_ = button;
            } else if (auto* sprite = dynamic_cast<engine::Sprite*>(n)) {
                const std::string& picture = sprite->getPictureName();
                if (picture == "forward.png") {
                    pedal_ = sprite;
                } else if (picture == "blacklayer.png") {
                    startOverlay_ = sprite->isVisible();
                } else if (picture == "water.png") {
                    water_ = sceneBox(sprite);
                    hasWater_ = true;
                } else if (isHeroPicture(picture) && sceneBox(sprite).getMidX() < 1280) {
                    hero_ = sprite;  // the marker that wakes enemies shares a picture, off screen
                }
            }
        }
        if (map_ || playAgainButton_) {
            layer_ = child.get();
            break;
        }
    }
    if (!layer_) return false;
    if (!map_ || !hero_) return true;

    heroBox_ = sceneBox(hero_);
    mapX_ = map_->toWorld({0, 0}).x;
    if (map_ != lastMap_) {
        ground_ = map_->getLayer("ground");
        if (!ground_) {
            for (const auto& c : map_->getChildren())
                if ((ground_ = dynamic_cast<const engine::TMXLayer*>(c.get()))) break;
        }
        tile_ = map_->getTileSize().width;
        columns_ = ground_ ? static_cast<int>(ground_->getLayerSize().width) : 0;
        rows_ = ground_ ? static_cast<int>(ground_->getLayerSize().height) : 0;
        heights_.assign(static_cast<size_t>(columns_), 0.0f);
        for (int c = 0; c < columns_; ++c) {
            int filled = 0;
            while (filled < rows_ && ground_->getTileGIDAt(c, rows_ - 1 - filled) != 0) ++filled;
            heights_[static_cast<size_t>(c)] = static_cast<float>(filled) * map_->getTileSize().height;
        }
        if (lastMap_) scrolled_ += mapSpeed_;  // the frame of the switch moves as the one before
        ++chunk_;
        lastMap_ = map_;
        tracked_.clear();
        handled_.clear();
        handledEdge_ = -1e9f;
    } else {
        mapSpeed_ = lastMapX_ - mapX_;
        scrolled_ += mapSpeed_;
    }
    lastMapX_ = mapX_;

    // The things on the map ahead of the hero, as far as the screen shows.
    const engine::Director* director = engine::Director::getInstance();
    const float screenRight = director->getVisibleOrigin().x + director->getVisibleSize().width;
    trackedNext_.clear();
    const float feet = heroBox_.getMinY();
    for (const auto& node : map_->getChildren()) {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(node.get());
        if (!sprite || !sprite->isVisible()) continue;
        const std::string& picture = sprite->getPictureName();
        const int n = frameNumber(picture);
        ObstacleKind kind;
        if (n >= 41 && n <= 46)
            kind = ObstacleKind::Rabbit;
        else if (n >= 21 && n <= 29)
            kind = ObstacleKind::Fire;
        else if (n >= 31 && n <= 35)
            kind = ObstacleKind::Bird;
        else if (picture == "spikes.png" && sprite->getOpacity() > 0)
            kind = ObstacleKind::Spikes;
        else {
            if (picture == "line.png" || picture == "rope.png") stick_ = sprite;
            continue;
        }
        const Rect box = sceneBox(sprite);
        if (box.getMaxX() < heroBox_.getMinX() - 200 || box.getMinX() > screenRight) continue;  // not on screen
        if (kind == ObstacleKind::Fire) fireSticks_.push_back(sprite);
        if (kind == ObstacleKind::Bird) {
            const float above = box.getMinY() - feet;
            if (above >= kStandingHeight) continue;  // flies over the standing hero
            if (above >= kJumpedBirdHeight) kind = ObstacleKind::DuckBird;
        }
        trackedNext_.push_back({sprite, box.getMinX()});
        seen_.push_back({sprite, kind, box, speedOf(sprite, box.getMinX())});
    }
    tracked_.swap(trackedNext_);
    std::sort(seen_.begin(), seen_.end(),
              [](const Seen& a, const Seen& b) { return a.box.getMinX() < b.box.getMinX(); });
    return true;
}

float PlayerBot::speedOf(const engine::Node* node, float x) const {
    for (const Tracked& t : tracked_)
        if (t.node == node) return t.x - x;
    return mapSpeed_;
}

// The height of the ground the tiles show at a point of the scene (0 over a gap). The water
// between two chunks carries the hero at 128; beyond it the next chunk starts at that height.
float PlayerBot::groundTop(float sceneX) const {
    const float local = sceneX - mapX_;
    if (local < 0) return 128;
    const int column = static_cast<int>(std::floor(local / tile_));
    if (column >= columns_) return 128;
    return heights_[static_cast<size_t>(column)];
}

// The nearest thing ahead that the bot has not acted on yet.
const PlayerBot::Seen* PlayerBot::nextThreat() const {
    for (const Seen& s : seen_) {
        if (s.box.getMaxX() < heroBox_.getMinX()) continue;  // behind
        if (s.node == duckFor_ || std::find(handled_.begin(), handled_.end(), s.node) != handled_.end()) continue;
        return &s;
    }
    return nullptr;
}

// The first place ahead of the feet where the ground drops away or steps up higher than the
// feet climb, at most kLookAhead away.
bool PlayerBot::edgeAhead(float& edgeX, bool& gap) const {
    // From the back of the feet: the feet still stand on an edge that their front has passed.
    const float back = heroBox_.getMinX() + 1;
    const float here = groundTop(back);
    if (here == 0 || std::fabs(heroBox_.getMinY() - here) > 14) return false;  // not standing on the tiles
    const float start = std::floor((back - mapX_) / tile_) * tile_ + mapX_;
    for (float x = start + tile_; x < heroBox_.getMaxX() + kLookAhead; x += tile_) {
        const float h = groundTop(x);
        if (h == here) continue;
        if (h > here && h <= here + kStepClimbed) return false;
        if (h != 0 && h < here) return false;  // a step down: walk off it
        edgeX = x;
        gap = h == 0;
        return true;
    }
    return false;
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
