#include "screen.h"

#include <algorithm>
#include <cmath>

#include "bot/game_facts.h"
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

// The obstacles are told apart by their sheet frames' two-digit names, the hero's walk by its
// one-digit ones.
constexpr bool twoDigits(runner::FrameRange r) {
    return r.first >= 10 && r.last <= 99;
}
static_assert(twoDigits(runner::kRabbitFrames) && twoDigits(runner::kFireFrames) && twoDigits(runner::kBirdFrames));
static_assert(runner::kWalkFrames.first >= 0 && runner::kWalkFrames.last <= 9);

// The number in a sheet frame name such as "41.png", or -1.
int frameNumber(const std::string& name) {
    if (name.size() != 6 || std::strcmp(name.c_str() + 2, ".png") != 0) return -1;
    if (name[0] < '0' || name[0] > '9' || name[1] < '0' || name[1] > '9') return -1;
    return (name[0] - '0') * 10 + (name[1] - '0');
}

bool isHeroPicture(const std::string& name) {
    if (name == facts::kHero || name == facts::kHeroDucking || name == facts::kHeroJumping) return true;
    if (startsWith(name, facts::kHeroIntroFolder) || startsWith(name, facts::kHeroDeathFolder)) return true;
    // The walk's frames are the sheet's one-digit names.
    return name.size() == 5 && name[0] >= '0' && name[0] <= '9' && runner::kWalkFrames.holds(name[0] - '0') &&
           name.compare(1, 4, ".png") == 0;
}
}  // namespace

// Finds the screen's layer and what is on it. Returns false when there is nothing to play.
bool PlayerBot::look(engine::Scene* scene) {
    sight_.layer = nullptr;
    sight_.hero = nullptr;
    sight_.map = nullptr;
    sight_.jumpButton = sight_.duckButton = sight_.bridgeButton = sight_.replayButton = sight_.playAgainButton =
        nullptr;
    sight_.pedal = nullptr;
    sight_.startOverlay = false;
    sight_.hasWater = false;
    sight_.stick = nullptr;
    sight_.things.clear();
    sight_.fireSticks.clear();
    if (!scene) return false;
    for (const auto& child : scene->getChildren()) {
        for (const auto& node : child->getChildren()) {
            engine::Node* n = node.get();
            if (auto* map = dynamic_cast<engine::TMXTiledMap*>(n)) {
                sight_.map = map;
            } else if (auto* button = dynamic_cast<engine::Button*>(n)) {
                const std::string& picture = button->getNormalPicture();
                if (picture == facts::kJumpButton) sight_.jumpButton = button;
                if (picture == facts::kDuckButton) sight_.duckButton = button;
                if (picture == facts::kBridgeButton) sight_.bridgeButton = button;
                if (picture == facts::kReplayButton) sight_.replayButton = button;
                if (picture == facts::kPlayAgainButton || picture == facts::kPlayButton)
                    sight_.playAgainButton = button;
            } else if (auto* sprite = dynamic_cast<engine::Sprite*>(n)) {
                const std::string& picture = sprite->getPictureName();
                if (picture == facts::kPedal) {
                    sight_.pedal = sprite;
                } else if (picture == facts::kStartOverlay) {
                    sight_.startOverlay = sprite->isVisible();
                } else if (picture == facts::kWater) {
                    sight_.water = sceneBox(sprite);
                    sight_.hasWater = true;
                } else if (isHeroPicture(picture) && sceneBox(sprite).getMidX() < 1280) {
                    sight_.hero = sprite;  // the marker that wakes enemies shares a picture, off screen
                }
            }
        }
        if (sight_.map || sight_.playAgainButton) {
            sight_.layer = child.get();
            break;
        }
    }
    if (!sight_.layer) return false;
    if (!sight_.map || !sight_.hero) return true;

    sight_.heroBox = sceneBox(sight_.hero);
    scroll_.mapX = sight_.map->toWorld({0, 0}).x;
    if (sight_.map != scroll_.lastMap) {
        ground_.layer = sight_.map->getLayer("ground");
        if (!ground_.layer) {
            for (const auto& c : sight_.map->getChildren())
                if ((ground_.layer = dynamic_cast<const engine::TMXLayer*>(c.get()))) break;
        }
        ground_.tile = sight_.map->getTileSize().width;
        ground_.columns = ground_.layer ? static_cast<int>(ground_.layer->getLayerSize().width) : 0;
        ground_.rows = ground_.layer ? static_cast<int>(ground_.layer->getLayerSize().height) : 0;
        ground_.heights.assign(static_cast<size_t>(ground_.columns), 0.0f);
        for (int c = 0; c < ground_.columns; ++c) {
            int filled = 0;
            while (filled < ground_.rows && ground_.layer->getTileGIDAt(c, ground_.rows - 1 - filled) != 0) ++filled;
            ground_.heights[static_cast<size_t>(c)] = static_cast<float>(filled) * sight_.map->getTileSize().height;
        }
        if (scroll_.lastMap) scroll_.scrolled += scroll_.mapSpeed;  // the frame of the switch moves as the one before
        ++scroll_.chunk;
        scroll_.lastMap = sight_.map;
        scroll_.tracked.clear();
        plan_.handled.clear();
        plan_.handledEdge = -1e9f;
    } else {
        scroll_.mapSpeed = scroll_.lastMapX - scroll_.mapX;
        scroll_.scrolled += scroll_.mapSpeed;
    }
    scroll_.lastMapX = scroll_.mapX;

    // The things on the map ahead of the hero, as far as the screen shows.
    const engine::Director* director = engine::Director::getInstance();
    const float screenRight = director->getVisibleOrigin().x + director->getVisibleSize().width;
    scroll_.trackedNext.clear();
    const float feet = sight_.heroBox.getMinY();
    for (const auto& node : sight_.map->getChildren()) {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(node.get());
        if (!sprite || !sprite->isVisible()) continue;
        const std::string& picture = sprite->getPictureName();
        const int n = frameNumber(picture);
        ObstacleKind kind;
        if (runner::kRabbitFrames.holds(n))
            kind = ObstacleKind::Rabbit;
        else if (runner::kFireFrames.holds(n))
            kind = ObstacleKind::Fire;
        else if (runner::kBirdFrames.holds(n))
            kind = ObstacleKind::Bird;
        else if (picture == facts::kSpikes && sprite->getOpacity() > 0)
            kind = ObstacleKind::Spikes;
        else {
            if (picture == facts::kStick || picture == facts::kBurntStick) sight_.stick = sprite;
            continue;
        }
        const Rect box = sceneBox(sprite);
        if (box.getMaxX() < sight_.heroBox.getMinX() - 200 || box.getMinX() > screenRight) continue;  // not on screen
        if (kind == ObstacleKind::Fire) sight_.fireSticks.push_back(sprite);
        if (kind == ObstacleKind::Bird) {
            const float above = box.getMinY() - feet;
            if (above >= kStandingHeight) continue;  // flies over the standing hero
            if (above >= kJumpedBirdHeight) kind = ObstacleKind::DuckBird;
        }
        scroll_.trackedNext.push_back({sprite, box.getMinX()});
        sight_.things.push_back({sprite, kind, box, speedOf(sprite, box.getMinX())});
    }
    scroll_.tracked.swap(scroll_.trackedNext);
    std::sort(sight_.things.begin(), sight_.things.end(),
              [](const Seen& a, const Seen& b) { return a.box.getMinX() < b.box.getMinX(); });
    return true;
}

float PlayerBot::speedOf(const engine::Node* node, float x) const {
    for (const Tracked& t : scroll_.tracked)
        if (t.node == node) return t.x - x;
    return scroll_.mapSpeed;
}

// The height of the ground the tiles show at a point of the scene (0 over a gap). The water
// between two chunks carries the hero at 128; beyond it the next chunk starts at that height.
float PlayerBot::groundTop(float sceneX) const {
    const float local = sceneX - scroll_.mapX;
    if (local < 0) return 128;
    const int column = static_cast<int>(std::floor(local / ground_.tile));
    if (column >= ground_.columns) return 128;
    return ground_.heights[static_cast<size_t>(column)];
}

// The first place ahead of the feet where the ground drops away or steps up higher than the
// feet climb, at most kLookAhead away.
bool PlayerBot::edgeAhead(float& edgeX, bool& gap) const {
    // From the back of the feet: the feet still stand on an edge that their front has passed.
    const float back = sight_.heroBox.getMinX() + 1;
    const float here = groundTop(back);
    if (here == 0 || std::fabs(sight_.heroBox.getMinY() - here) > 14) return false;  // not standing on the tiles
    const float start = std::floor((back - scroll_.mapX) / ground_.tile) * ground_.tile + scroll_.mapX;
    for (float x = start + ground_.tile; x < sight_.heroBox.getMaxX() + kLookAhead; x += ground_.tile) {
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
