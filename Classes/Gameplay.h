#pragma once
// The runner scene: the hero stands at x = 500 while the world scrolls past as long as the
// pedal is held. One Gameplay object holds everything a run needs; its member functions are
// spread over a few sources by concern:
//   Gameplay.cpp            set-up, the jump and duck closures, replay, destruction
//   Gameplay_chunks.cpp     the level chunk builder (draw_images, clear_lists)
//   Gameplay_background.cpp the scrolling background rows
//   Gameplay_step.cpp       the per-frame step, the main loop of a run, and its own steps
//   Gameplay_support.cpp    the pull, landing on ground and stick, the head bump
//   Gameplay_hazards.cpp    rabbits, coins, spikes, fires, fire sticks, birds, the heart
//   Gameplay_bridge.cpp     stick zones, the bridge button, the stick's growth and burn
//   Gameplay_gameover.cpp   game over, the three farewells, the fade to the result screen
//   Gameplay_touch.cpp      the pedal, the intro and the back key
//   Gameplay_hints.cpp      the new player's hints (FirstRunHints) and the hazards they watch
//
// The scene graph owns every sprite, button, label and map; the fields only point at them.

#include <cstdint>
#include <optional>
#include <vector>

#include "ChunkSpares.h"
#include "FirstRunHints.h"
#include "RunnerFacts.h"
#include "engine/button.h"
#include "engine/events.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/tmx_map.h"
#include "engine/user_default.h"
#include "firebase/admob.h"

class Gameplay : public engine::Layer {
public:
    // Counters that outlive the scene; the result screen reads all three.
    static int32_t Miles;         // distance of the current run, 0 at every set-up
    static int32_t gifts;         // all-time coins taken (stored as "cheerys")
    static int32_t Rabbit_count;  // all-time rabbits stomped (stored as "Rabbitkilled")

    // The best distance a player has run, stored with the totals under this key (older
    // versions keep it as a key they do not know).
    static constexpr const char* kBestKey = "bestmiles";
    static int32_t stored_best();
    // An all-time count as stored (a total or the best). The game never stores a negative one,
    // so such a value comes from a file changed outside it, and reads as 0.
    static int32_t stored_count(const char* key);
    // A demo: the player bot plays (--autoplay). Its runs store no totals and no best; the
    // player's first touch or key ends the demo, and a run taken over counts from there on.
    static bool demo;
    // Miles when the player took the run over; 0 at set-up. From then on the miles bar counts
    // from 0 too, so that the run shows the one figure its result counts.
    static int32_t takeover_miles;
    static void player_takes_over();
    // What the player ran of this run, the distance that counts for the best, the leaderboard
    // and the distance achievements; none in a demo, where nothing counts.
    static std::optional<int32_t> counted_miles();
    static constexpr const char* kDemoNotice = "DEMO - TOUCH OR PRESS A KEY TO PLAY";

    // Hero action tags.
    static constexpr int kJumpTag = 105;
    static constexpr int kRunTag = 999;
    static constexpr int kBounceTag = 555;

    // A set-up Gameplay in the release pool, or null when set-up fails.
    static Gameplay* create();
    // An empty scene holding a new Gameplay as its only child.
    static engine::Scene* createScene();
    // Starts decoding, on worker threads, every picture the runner builds its first frame from,
    // so they decode side by side (the home menu starts them before a run is asked for).
    static void prefetch_pictures();
    // The same for what a run shows later (jumps, ducks, the heart, the bridge, a death, the
    // other chunks' tiles, the result screen), started by the tap that starts the run: the
    // frame that first shows one of them then does not decode it.
    static void prefetch_later_pictures();
    // Starts parsing every level chunk's map on worker threads (the home menu starts them
    // too), so that no chunk switch parses its map in the frame it builds it.
    static void prefetch_chunk_maps();
    // The spark a coin pickup shows; its list is read when the runner is set up, not at the
    // first pickup.
    static constexpr const char* kCoinSparkList = "particle.plist";

    // A counter's figure, formatted with "%i" (the run's counters and the result screen's miles).
    static void show_count(engine::Label* label, int32_t value);

    Gameplay() = default;
    ~Gameplay() override;
    void update(float dt) override;
    bool init() override;
    void onKeyReleased(engine::KeyCode code, engine::Event* event) override;

    void draw_images();
    void clear_lists();
    void bg_draw();
    void restart_button();
    void gameover_done();
    bool on_touch_began(engine::Touch* touch, engine::Event* event);
    void on_touch_move(engine::Touch* touch, engine::Event* event);
    void on_touch_ended(engine::Touch* touch, engine::Event* event);
    void on_touch_cancelled(engine::Touch* touch, engine::Event* event);

    // Fields, in the order of the game's design. Pointers start null, flags false, numbers 0.
    engine::Button* jump_button = nullptr;
    engine::Button* down_button = nullptr;
    engine::Button* bridge_button = nullptr;
    engine::Sprite* hero = nullptr;
    engine::Sprite* enemy_wake_marker = nullptr;
    engine::Sprite* water_segment = nullptr;
    engine::Sprite* water_floor = nullptr;
    engine::Sprite* chunk_trigger = nullptr;
    engine::Sprite* bridge_stick = nullptr;
    engine::Sprite* heart_pickup = nullptr;
    engine::Sprite* start_overlay = nullptr;
    engine::Sprite* bridge_popup = nullptr;
    engine::Sprite* hero_glow = nullptr;
    engine::Sprite* bg_tiles[6][3] = {};
    engine::Sprite* front_tiles[3] = {};
    // Each tile's copy of the row's previous tile, just left of it (its child): shown only
    // while its tile leads the row, so the row goes on into a wide screen's left margin.
    engine::Sprite* bg_before[6][3] = {};
    engine::Sprite* front_before[3] = {};
    engine::TMXTiledMap* chunk_map = nullptr;
    ChunkSpares chunk_spares;                     // the objects' sprites, made ahead
    std::shared_ptr<engine::Node> retired_chunk;  // the last chunk, let go a frame after its switch
    bool is_falling = false;
    bool is_jumping = false;
    bool chunk_switch_done = false;
    bool water_recycled = false;
    bool is_game_over = false;
    bool in_stick_zone = false;
    bool bridge_held = false;
    bool stick_too_short = false;
    bool is_powered = false;
    bool is_ducking = false;
    bool intro_started = false;
    bool is_running = false;
    bool bridge_hint_shown = false;
    firebase::admob::BannerView* banner = nullptr;  // never released: the ad outlives the scene
    std::vector<engine::Sprite*> rabbits;
    std::vector<int32_t> rabbit_awake;
    std::vector<engine::Sprite*> birds;
    std::vector<int32_t> bird_awake;
    std::vector<engine::Sprite*> fires;
    std::vector<engine::Sprite*> spikes;
    std::vector<engine::Sprite*> jump_restore_markers;
    std::vector<engine::Sprite*> firesticks;
    std::vector<engine::Sprite*> water_coins;
    std::vector<engine::Sprite*> coins;
    std::vector<int32_t> ground_x, ground_y, ground_width;
    std::vector<int32_t> upper_x, upper_y, upper_width;
    std::vector<int32_t> stick_zone_x, stick_zone_y, stick_zone_width;
    std::vector<engine::SpriteFramePtr> fire_frames;
    std::vector<engine::SpriteFramePtr> walk_frames;
    std::vector<engine::SpriteFramePtr> bird_frames;
    std::vector<engine::SpriteFramePtr> rabbit_frames;
    bool update_started = false;
    int32_t stick_length = 0;
    float next_chunk_x = 0;
    float distance = 0;
    float stick_base_x = 0, stick_base_y = 0;
    engine::Label* miles_label = nullptr;
    engine::Label* gifts_label = nullptr;
    engine::UserDefault* gifts_store = nullptr;
    engine::UserDefault* rabbit_store = nullptr;
    int32_t chunk_index = 0;
    std::vector<int> pedal_touches;  // ids of the touches holding the pedal area now
    FirstRunHints hints;             // what a new player is shown until learned

    // Where the controls are, in design units. The desktop's shortcuts press the same places.
    // The pedal is a screen area, not a button (all four bounds inclusive).
    static constexpr engine::Rect kPedalArea{970, 0, 260, 200};
    static constexpr engine::Vec2 kPedalPicturePosition{1100, 68};  // left edge, middle
    static constexpr engine::Vec2 kJumpButtonPosition{100, 68};
    static constexpr engine::Vec2 kDownButtonPosition{270, 68};
    static constexpr engine::Vec2 kBridgeButtonPosition{1100, 200};  // bottom centre
    // Inside the bridge button (154 units tall) just above its foot, and outside the pedal.
    static constexpr engine::Vec2 kBridgeButtonTouchPoint = kBridgeButtonPosition + engine::Vec2(0, 40);
    // Pause at the top right, where phone players reach for it; the replay, which throws the
    // run away without asking, stands apart on the left under the counters.
    static constexpr engine::Vec2 kPauseButtonPosition{1150, 640};
    static constexpr engine::Vec2 kReplayButtonPosition{70, 440};
    // Each chunk map is this wide; the water segment that follows is 2560 wide.
    static constexpr float kChunkWidth = 38400;
    static constexpr float kWaterWidth = 2560;

private:
    // Set-up pieces.
    void make_water_segment(float x);
    engine::Label* make_counter_bar(const char* picture, engine::Vec2 position, int32_t value);
    void make_pause_and_replay();
    void on_jump_touch(engine::Button::TouchEventType type);
    void on_duck_touch(engine::Button::TouchEventType type);

    // Chunk pieces.
    void gather_frames(std::vector<engine::SpriteFramePtr>& frames, const char* sheet, runner::FrameRange range);
    void make_heart();
    void make_chunk_spares();

    // The per-frame step's own steps (Gameplay_step.cpp).
    void step_idle_pose();
    void step_running();
    void scroll_background();
    void show_row_lead_ins();
    void wake_enemies(std::vector<engine::Sprite*>& enemies, std::vector<int32_t>& awake, float boxLeft, float boxWidth,
                      float boxHeight, double walkSeconds);
    void step_water_slide();
    void step_chunk_trigger();
    void step_chunk_spares();
    void step_water_remake();
    void step_banner_load();
    // Not one of the run's own steps: the new player's hints (Gameplay_hints.cpp).
    void step_hints();

    // Support and head bump (Gameplay_support.cpp).
    void step_hero_support();
    void step_head_bump();
    void land_hero(float y);

    // Hazards and pickups (Gameplay_hazards.cpp).
    enum class DeathCause { Rabbit, Spikes, Fire, Bird };
    void step_rabbit_contact();
    void step_coin_pickup();
    void step_spikes();
    void step_fires();
    void step_firestick_clearing();
    void step_birds();
    // One deadly kind: an entity whose box (`box` from its place) meets the hero's kills it
    // unless the heart protects it. `touchLog` is written at every touch, `deathLog` only
    // before a death (either may be null).
    void step_deadly(const std::vector<engine::Sprite*>& entities, const engine::Rect& box, DeathCause cause,
                     const char* touchLog, const char* deathLog);
    void step_water_coin_pickup();
    void step_heart_pickup();
    void stomp_rabbit(size_t index);
    void take_gift();
    void power_off();

    // The stick bridge (Gameplay_bridge.cpp).
    void step_jump_restore_markers();
    void step_stick_zones();
    void step_stick_growth();
    void step_stick_burn();
    void enter_stick_zone(size_t index);
    void leave_stick_zone_with_chunk();
    void on_bridge_touch(engine::Button::TouchEventType type);

    // Game over and the farewells (Gameplay_gameover.cpp).
    void die_by_contact(DeathCause cause);
    void step_falling_out();
    void burn_fall();
    void show_result_screen();

    // Pedal and intro (Gameplay_touch.cpp).
    bool pedal_may_switch_on() const;
    static bool in_pedal_area(engine::Vec2 p);
    void follow_pedal_touch(const engine::Touch* touch, bool holds);
    void play_intro();
    void intro_end();

    // Helpers shared by the steps.
    // The scene position of an entity of the chunk map or the water segment.
    static engine::Vec2 scene_position(const engine::Node* entity);
    // A box (dx, dy) from an entity's scene position.
    static engine::Rect entity_box(const engine::Node* entity, float dx, float dy, float width, float height);
    // A rectangle of the chunk map (ground, upper platform, stick zone) as a line in the scene.
    engine::Rect map_line(int32_t x, int32_t y, int32_t width) const;
    // An effect, only while sound is on.
    static void play_effect(const char* file);
};
