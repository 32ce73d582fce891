#pragma once
// What a new player is shown until they have done it once. After the intro, "HOLD TO RUN"
// pulses over the pedal until the pedal is first held; and on the first hazard of a run that
// comes into view, the button that passes it (jump for fire, spikes and rabbits, duck for
// birds) pulses with its word until the hazard is behind the hero, as long as that move has
// never been made. Each move is learned by making it once, stored with the totals, and its
// hint never shows again. A demo (the bot playing) shows none and learns nothing.
//
// The runner owns the hints' nodes (children of its layer); main thread only.

#include <memory>
#include <string>

#include "engine/button.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/sprite.h"

class FirstRunHints {
public:
    // Stored settings, 1 once learned.
    static constexpr const char* kRunKey = "learned_run";
    static constexpr const char* kJumpKey = "learned_jump";
    static constexpr const char* kDuckKey = "learned_duck";
    // A hazard this far ahead of the hero (scene units) is in view and gets its hint.
    static constexpr float kHazardAhead = 640;

    enum class Move { Jump, Duck };

    // `layer` (the runner) holds the hints; `demo`: a demo run, which shows none.
    void attach(engine::Node* layer, bool demo);
    // The run has started: the pedal's hint shows unless running is learned.
    void run_started(engine::Vec2 pedalCentre);
    // The player held the pedal, jumped, ducked: learned, and its hint goes.
    void ran();
    void made(Move move);
    // Whether the runner should look for this run's first hazard: it has not come yet, and a
    // move it may need is not learned.
    bool wants_first_hazard() const;
    // This run's first hazard in view, which `move` passes; its hint shows on the button at
    // `buttonCentre` unless that move is learned. Only the first call of a run counts.
    void first_hazard(engine::Node* hazard, Move move, engine::Vec2 buttonCentre);
    // Every frame: the hazard's hint goes once its hazard is behind the hero (x below
    // `heroX`, scene units) or gone.
    void step(float heroX);
    // The run is over: every hint goes.
    void clear();

    bool showing_pedal_hint() const { return pedal_ != nullptr; }
    bool showing_hazard_hint() const { return hazard_ != nullptr; }
    // The word of the hint on a button ("JUMP", "DUCK"), empty when none shows.
    std::string hazard_word() const;
    static bool learned(const char* key);

private:
    // A hint on the control at `centre`; its word's middle `wordAt` from there.
    engine::Node* show(const char* word, engine::Vec2 centre, engine::Vec2 wordAt, engine::Label** wordLabel = nullptr);
    void drop(engine::Node*& hint);
    void learn(const char* key);

    engine::Node* layer_ = nullptr;
    bool demo_ = false;
    engine::Node* pedal_ = nullptr;   // the pedal's hint while it shows
    engine::Node* hazard_ = nullptr;  // the hazard's hint while it shows
    std::weak_ptr<engine::Node> hazardNode_;
    engine::Label* hazardWord_ = nullptr;
    Move hazardMove_ = Move::Jump;
    bool hazardMet_ = false;  // this run's first hazard came (and its hint, if any)
};
