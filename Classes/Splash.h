#pragma once
// The first screen: a full-screen picture and a loading mark that turns twice, then a fade to
// the home menu. It takes no input and keeps no state.

#include "engine/scene.h"

class Splash : public engine::Layer {
public:
    // One turn of the loading mark, in seconds; the mark turns twice.
    static constexpr double kTurnSeconds = 1.2;
    // The fade into the home menu, in seconds.
    static constexpr double kFadeSeconds = 1.0;

    // A set-up Splash in the release pool, or null when set-up fails.
    static Splash* create();
    // An empty scene holding a new Splash as its only child.
    static engine::Scene* createScene();

    bool init() override;
};
