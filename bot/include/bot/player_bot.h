#pragma once
// A player bot: it looks at the running scene the way a player looks at the screen (the
// hero's box, the boxes of what lies ahead on the chunk map, the ground the tiles show, the
// buttons on screen), and plays only through touches, like the input of a script: the pedal,
// jump, duck, the bridge button, replay and play again. It knows nothing of the game's
// classes; it reads the engine's public node API only, and knows the game's pictures, sheet
// frames and stick growth from bot/game_facts.h.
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
    // Touch ids, clear of the mouse (0), fingers (1 up) and the keys' touches (101-106).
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
        move_.action = nominal;
        move_.frames = frames;
        move_.done = false;
    }

    // Called with every action as it is taken.
    void onAction(std::function<void(const Action&)> callback) { onAction_ = std::move(callback); }

    const std::vector<Action>& actions() const { return actions_; }
    // Units the world has scrolled past the hero in this run (chunk maps and water).
    float scrolled() const { return scroll_.scrolled; }
    int runs() const { return run_.runs; }
    int deathsSeen() const { return run_.deathsSeen; }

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
    bool isMoved(int obstacle) const { return move_.action.obstacle == obstacle && move_.frames != 0; }
    bool pressMoved(uint64_t frame, std::vector<engine::InputEvent>& out);
    // Whether the bot leaves this obstacle alone on purpose.
    bool missing(int obstacle, ObstacleKind kind) const;

    BotOptions options_;
    bool handOver_ = false, stopped_ = false;
    std::function<void(const Action&)> onAction_;
    std::vector<Action> actions_;

    // What the last look saw.
    struct Sight {
        engine::Node* layer = nullptr;
        engine::Sprite* hero = nullptr;
        engine::Rect heroBox;
        engine::TMXTiledMap* map = nullptr;
        engine::Rect water;
        bool hasWater = false;
        engine::Button* jumpButton = nullptr;
        engine::Button* duckButton = nullptr;
        engine::Button* bridgeButton = nullptr;
        engine::Button* replayButton = nullptr;
        engine::Button* playAgainButton = nullptr;  // play again on the result screen, play on the home menu
        engine::Node* pedal = nullptr;
        bool startOverlay = false;
        const engine::Sprite* stick = nullptr;
        std::vector<Seen> things;  // ahead of the hero, nearest first
        std::vector<const engine::Sprite*> fireSticks;
    };
    // The ground of the chunk map on screen, read once per map.
    struct Ground {
        const engine::TMXLayer* layer = nullptr;
        float tile = 64;
        int rows = 0, columns = 0;
        std::vector<float> heights;  // of the ground, per tile column of the map
    };
    // How far the world has scrolled past the hero, and how fast the things on it come.
    struct Scroll {
        const engine::Node* lastMap = nullptr;
        float mapX = 0, lastMapX = 0, mapSpeed = 0;
        int chunk = 0;
        float scrolled = 0;
        std::vector<Tracked> tracked, trackedNext;
    };
    // The touches the bot holds down.
    struct Held {
        bool pedal = false, duck = false, bridge = false, jump = false, tap = false, button = false;
        engine::Vec2 buttonPoint;  // where the held bridge, replay or play-again touch is
    };
    // What the bot has acted on and means to do next.
    struct Plan {
        int obstacles = 0;                         // numbered so far in this run
        std::vector<const engine::Node*> handled;  // the things acted on lately
        float handledEdge = -1e9f;                 // map x of the edge acted on last
        const engine::Node* duckFor = nullptr;
        int retryJump = 0;
    };
    // The bridge under way: the press, the hold it plans, the drop it waits for.
    struct StickPlan {
        int obstacle = -1, holdFrames = 0, dropWait = 0;
        uint64_t pressedAt = 0;
        float edge = 0;
    };
    // Where the run and the screens around it stand.
    struct Run {
        bool introDone = false, deadSeen = false, awaitingStart = false, leaving = false, onResult = false;
        uint64_t playFrames = 0;
        int resultFrames = 0, runs = 0, deathsSeen = 0;
    };
    // The fairness check's one moved action.
    struct MovedAction {
        Action action{-1};
        int frames = 0;
        bool done = false;
    };

    Sight sight_;
    Ground ground_;
    Scroll scroll_;
    Held held_;
    Plan plan_;
    StickPlan stickPlan_;
    Run run_;
    MovedAction move_;
};

}  // namespace bot
