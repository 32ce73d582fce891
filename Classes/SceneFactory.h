#pragma once
// The two factories that every screen class has: the screen set up and handed to the
// engine's reference counting, and an empty scene holding a new one as its only child.

#include <memory>

#include "engine/scene.h"

// A set-up `Screen` in the release pool, or null when its set-up fails.
template <class Screen>
Screen* createScreen() {
    std::shared_ptr<Screen> layer(new Screen());
    if (!layer->init()) return nullptr;
    engine::autorelease(layer);
    return layer.get();
}

// An empty scene with a new `Screen` as its only child (none when its set-up failed).
template <class Screen>
engine::Scene* createScreenScene() {
    engine::Scene* scene = engine::Scene::create();
    if (Screen* layer = createScreen<Screen>()) scene->addChild(layer);
    return scene;
}
