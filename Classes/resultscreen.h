#pragma once
// The screen after every finished run: "MILES" and the run's distance with the best distance
// under it ("BEST 123", or "NEW BEST" for a run that beat it, which is stored), the reports of the
// distance, rabbit and gift totals to Play Games (of what the player ran: none for a demo), an
// interstitial, and the play-again, home, rate and share buttons (share hands on the run just
// played as a run file where the platform can). The back key plays again.
//
// The counters are read once, at set-up, from the runner's statics; the reports are sent
// then too. Everything here runs on the main thread.

#include "engine/events.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "firebase/admob.h"

class resultscreen : public engine::Layer {
public:
    // A set-up screen in the release pool, or null when set-up fails.
    static resultscreen* create();
    // An empty scene holding a new resultscreen as its only child.
    static engine::Scene* createScene();
    // Starts decoding the screen's pictures on worker threads, so that the frame a run ends in
    // does not wait for them (the runner calls it as a run starts).
    static void prefetch_pictures();
    // Opens the screen's font, for the same reason (the runner calls it as it is set up: the
    // font opens on the main thread only).
    static void preload_font();

    resultscreen() = default;
    bool init() override;
    // Shows the interstitial once its initialisation has completed without error.
    void update(float dt) override;
    void onKeyReleased(engine::KeyCode code, engine::Event* event) override;

    void restart_button();
    void Home_button();
    void rate_button();
    void share_button();

    // The buttons' centres in design units (the desktop's keys press them there).
    static constexpr engine::Vec2 kPlayAgainButtonPosition{640, 220};
    static constexpr engine::Vec2 kHomeButtonPosition{440, 220};
    static constexpr engine::Vec2 kRateButtonPosition{840, 220};
    static constexpr engine::Vec2 kShareButtonPosition{1040, 220};

    // Made at set-up and kept for the rest of the process (the ad service may still be
    // showing it after the screen has gone).
    firebase::admob::InterstitialAd* interstitial = nullptr;
    // The best line under the distance.
    engine::Label* best_label = nullptr;

private:
    void make_button(const char* picture, engine::Vec2 position, void (resultscreen::*handler)());
    void send_reports();
    // Stores this run's distance when it beats the best and shows the best line.
    void show_best();
};
