#pragma once
// The home menu, the hub of the app: play, today's daily jungle, the Play Games leaderboard
// and achievements, share, the sound switch, a help picture and, where the platform keeps a
// best run it can show, "watch your best run"; the back key closes the app. It is a sign-in panel
// scene: BaseScene's set-up runs first, so the panel and the Play Games connection belong to
// this scene.
//
// The menu also owns the app-wide sound switch, Homepage::sound_flag, backed by the stored
// setting "sound"; every scene tests the flag before it plays a sound.

#include <cstdint>
#include <functional>
#include <vector>

#include "BaseScene.h"
#include "engine/button.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/user_default.h"

class Homepage : public BaseScene {
public:
    // 0: sound on, 1: sound off. Every sound the game plays is played only while it is 0.
    static int32_t sound_flag;
    // The stored settings, taken at set-up and at each toggle.
    static engine::UserDefault* def;
    // A button's click, only while sound is on: every screen's buttons, and the close button of
    // the Play Games screens, which know nothing of the sound switch.
    static void play_click();
    // Whether the platform holds a best run it can show (the activity sets it for its launch;
    // empty: none). The watch button shows only then; its press asks the activity's
    // "watchBestRun". The button is the platform's, not the game's: a replay of the same input
    // elsewhere has no such file, so the button is kept out of the scene's state digest.
    static std::function<bool()> best_run_to_watch;

    // A set-up Homepage in the release pool, or null when set-up fails.
    static Homepage* create();
    // An empty scene holding a new Homepage as its only child.
    static engine::Scene* createScene();

    bool init() override;
    void onKeyReleased(engine::KeyCode code, engine::Event* event) override;

    void play_button();
    void daily_button();
    void rate_button();
    void share_button();
    void more_button();
    void sound_button();
    void help_button();
    void cross_button();
    void watch_button();

    // Fields, in the order of the game's design; the scene graph owns the nodes.
    engine::Sprite* help_popup = nullptr;  // the help picture while it is open
    engine::Button* play_btn = nullptr;
    engine::Button* daily_btn = nullptr;  // today's daily jungle
    engine::Button* leaderboard_btn = nullptr;
    engine::Button* share_btn = nullptr;
    engine::Button* achievement_btn = nullptr;
    engine::Button* sound_btn = nullptr;  // replaced by a new button at each toggle
    engine::Button* help_btn = nullptr;
    engine::Button* cross_btn = nullptr;  // inside the help picture
    engine::Button* watch_btn = nullptr;  // null while there is no best run to watch
    int32_t sound_state = 0;              // the stored "sound" as last read
    engine::Label* best_label = nullptr;  // the best distance; null while there is none

private:
    engine::Button* add_button(const char* picture, engine::Vec2 position, void (Homepage::*handler)());
    // Reads the stored "sound" into sound_state and the flag.
    void read_sound_setting();
    // Removes the help picture and enables the buttons again (the close button and the back key).
    void close_help();
    void show_best();
    void show_daily_button();
    void show_watch_button();
    // Every button the help picture disables.
    std::vector<engine::Button*> buttons() const;
};
