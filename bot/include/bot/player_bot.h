#pragma once
// A player bot: it looks at the running scene the way a player looks at the screen (the
// hero's box, the boxes of what lies ahead on the chunk map, the ground the tiles show, the
// buttons on screen), and plays only through touches, like the input of a script: the pedal,
// jump, duck, the bridge button, replay and play again. It knows nothing of the game's
// classes; it reads the engine's public node API only.
//
// It is an input source of the engine's frame loop: before each frame it looks at the scene
// as the last frame left it and hands the loop this frame's touches, so a recording of its
// touches replays to the same run. Same seed and same options, same run.
//
// Every obstacle it acts on (a jump, a duck, a bridge) is numbered in the order met; a
// fairness check can move the action for one of them by some frames (shift) and watch whether
// the hero still gets through.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/node.h"
#include "engine/types.h"

namespace engine {
class Button;
class Scene;
class Sprite;
class TMXLayer;
class TMXTiledMap;
}  // namespace engine

namespace bot {

enum class ObstacleKind { Fire, Spikes, Rabbit, Bird, DuckBird, Gap, Step, Bridge };
const char* kindName(ObstacleKind kind);

// One action of the bot, as it happened.
struct Action {
    int obstacle = 0;  // the obstacle's number in this run, from 0
    ObstacleKind kind = ObstacleKind::Fire;
    float mapX = 0;      // where the obstacle stands in its chunk map (its left edge)
    int chunk = 0;       // chunk maps entered so far in this run, from 1
    uint64_t frame = 0;  // the frame that gets the touch
    int holdFrames = 0;  // a bridge: frames the button was held
    float passedAt = 0;  // distance scrolled (units) at which the obstacle lies behind the hero
};

// One kind of mistake the bot makes every time it meets the chance, so that a run ends the
// way a test wants it to.
enum class Mistake {
    None,
    FireNotJumped,
    BirdNotDodged,  // neither ducked nor jumped
    GapNotJumped,
    ShortStick,  // the bridge button let go at once
    BurntStick,  // held until the stick reaches the fire stick beyond the gap
};

struct BotOptions {
    // Every n-th obstacle is left alone (0: none), so that runs end and the bot plays again:
    // a soak of deaths and restarts.
    int missEvery = 0;
    Mistake mistake = Mistake::None;
    // Every n-th run is abandoned with the replay button after `replayAfter` frames of play
    // (0: never).
    int replayEvery = 0;
    int replayAfter = 1200;
    // Frames the result screen (or the home menu) is looked at before "play again" ("play").
    int resultPause = 45;
};

class PlayerBot : public engine::InputSource {
public:
    // Touch ids, clear of the mouse (0), fingers (1 up) and the keyboard shortcuts (101-104).
    static constexpr int kTapTouch = 201, kPedalTouch = 202, kJumpTouch = 203, kDuckTouch = 204, kBridgeTouch = 205,
                         kButtonTouch = 206;

    explicit PlayerBot(BotOptions options = {}) : options_(options) {}

    // Looks at the running scene and moves this frame's touches to `out`.
    void take(uint64_t frame, std::vector<engine::InputEvent>& out) override;

    // The player takes over: the bot lets go of every touch it holds in the next frame and
    // then does nothing more.
    void handOver() { handOver_ = true; }
    bool active() const { return !stopped_; }

    // The action of `nominal` (an action of an earlier run with the same seed) comes `frames`
    // later (earlier when negative) than it did then, whatever the hero is doing at that
    // frame; for a bridge, the button is held `frames` longer. Only one action is moved.
    void moveAction(const Action& nominal, int frames) {
        moved_ = nominal;
        moveFrames_ = frames;
        movedDone_ = false;
    }

    // Called with every action as it is taken.
    void onAction(std::function<void(const Action&)> callback) { onAction_ = std::move(callback); }

    const std::vector<Action>& actions() const { return actions_; }
    // Units the world has scrolled past the hero in this run (chunk maps and water).
    float scrolled() const { return scrolled_; }
    int runs() const { return runs_; }
    int deathsSeen() const { return deathsSeen_; }

private:
    struct Seen {
        const engine::Node* node;
        ObstacleKind kind;
        engine::Rect box;  // in the scene
        float speed;       // units per frame towards the hero
    };
    struct Tracked {
        const engine::Node* node;
        float x;
    };

    void touch(std::vector<engine::InputEvent>& out, engine::InputEvent::Kind kind, int id, engine::Vec2 p);
    void letGo(std::vector<engine::InputEvent>& out);
    void newRun();
    bool look(engine::Scene* scene);
    void play(uint64_t frame, std::vector<engine::InputEvent>& out);
    void bridge(uint64_t frame, std::vector<engine::InputEvent>& out);
    void onResultScreen(std::vector<engine::InputEvent>& out);
    float groundTop(float sceneX) const;
    float speedOf(const engine::Node* node, float x) const;
    const Seen* nextThreat() const;
    bool roomToStomp(const Seen& rabbit) const;
    bool edgeAhead(float& edgeX, bool& gap) const;
    void markHandled(const engine::Node* node);
    int record(ObstacleKind kind, float sceneLeft, uint64_t frame, float passedSceneX);
    bool isMoved(int obstacle) const { return moved_.obstacle == obstacle && moveFrames_ != 0; }
    bool pressMoved(uint64_t frame, std::vector<engine::InputEvent>& out);
    // Whether the bot leaves this obstacle alone on purpose.
    bool missing(int obstacle, ObstacleKind kind) const;

    BotOptions options_;
    bool handOver_ = false, stopped_ = false;
    Action moved_{-1};
    int moveFrames_ = 0;
    bool movedDone_ = false;
    std::function<void(const Action&)> onAction_;
    std::vector<Action> actions_;

    // What the last look saw.
    engine::Node* layer_ = nullptr;
    engine::Sprite* hero_ = nullptr;
    engine::Rect heroBox_;
    engine::TMXTiledMap* map_ = nullptr;
    const engine::TMXLayer* ground_ = nullptr;
    float mapX_ = 0, mapSpeed_ = 0, tile_ = 64;
    int rows_ = 0, columns_ = 0;
    engine::Rect water_;
    bool hasWater_ = false;
    engine::Button* jumpButton_ = nullptr;
    engine::Button* duckButton_ = nullptr;
    engine::Button* bridgeButton_ = nullptr;
    engine::Button* replayButton_ = nullptr;
    engine::Button* playAgainButton_ = nullptr;  // play again on the result screen, play on the home menu
    engine::Node* pedal_ = nullptr;
    bool startOverlay_ = false;
    const engine::Sprite* stick_ = nullptr;
    std::vector<Seen> seen_;
    std::vector<const engine::Sprite*> fireSticks_;
    std::vector<Tracked> tracked_, trackedNext_;

    // What the bot holds and plans.
    const engine::Node* lastMap_ = nullptr;
    float lastMapX_ = 0;
    int chunk_ = 0;
    bool pedalHeld_ = false, duckHeld_ = false, bridgeHeld_ = false, jumpHeld_ = false, tapHeld_ = false;
    bool buttonHeld_ = false;
    engine::Vec2 buttonPoint_;
    int obstacles_ = 0;
    std::vector<const engine::Node*> handled_;  // the things acted on lately
    float handledEdge_ = -1e9f;                 // map x of the edge acted on last
    const engine::Node* duckFor_ = nullptr;
    int bridgeObstacle_ = -1, bridgePlanned_ = 0, dropWait_ = 0, retryJump_ = 0;
    uint64_t bridgePressed_ = 0;
    float bridgeEdge_ = 0;
    std::vector<float> heights_;  // of the ground, per tile column of the map
    bool introDone_ = false, deadSeen_ = false, awaitingStart_ = false, leaving_ = false;
    float scrolled_ = 0;
    uint64_t playFrames_ = 0;
    int resultFrames_ = 0, runs_ = 0, deathsSeen_ = 0;
    bool onResult_ = false;
};

}  // namespace bot
