#include "screen.h"

#include <algorithm>
#include <cmath>

#include "bot/player_bot.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/tmx_map.h"

// What the screen shows: the layer, the hero, the map ahead and its ground, the things on it,
// the buttons, and on the result screen or the home menu the button that plays again.
namespace bot {

using engine::Rect;

namespace {
constexpr float kLookAhead = 900;        // units ahead of the hero that the bot looks at
constexpr float kStepClimbed = 64;       // steps up to this height the feet climb on their own
constexpr float kJumpedBirdHeight = 60;  // a bird lower than this above the feet is jumped
constexpr float kStandingHeight = 136;   // a bird above this clears the standing hero

// The number in a sheet frame name such as "41.png", or -1.
int frameNumber(const std::string& name) {
    if (name.size() != 6 || std::strcmp(name.c_str() + 2, ".png") != 0) return -1;
    if (name[0] < '0' || name[0] > '9' || name[1] < '0' || name[1] > '9') return -1;
    return (name[0] - '0') * 10 + (name[1] - '0');
}

bool isHeroPicture(const std::string& name) {
    if (name == "hero.png" || name == "hero_down.png" || name == "JumpFrame.png") return true;
    if (startsWith(name, "taptotouch/") || startsWith(name, "death/")) return true;
    const int n = frameNumber(name);
    return n == -1 ? name.size() == 5 && name[0] >= '1' && name[0] <= '6' && name.compare(1, 4, ".png") == 0 : false;
}
}  // namespace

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

}  // namespace bot
