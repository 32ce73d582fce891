#pragma once
// The game's screens in one table: the name that picks a screen as the first one (the launch,
// the desktop's --start), the class name of the screen's layer (the desktop's --summary) and
// its scene factory. A new screen is one row.

#include <string>
#include <vector>

#include "engine/scene.h"

struct SceneEntry {
    const char* startName;            // "splash"
    const char* className;            // "Splash"
    engine::Scene* (*createScene)();  // a new scene holding a new screen
    bool (*isScreen)(const engine::Node* layer);
};

// The launch opens on this screen.
inline constexpr const char* kLaunchSceneName = "splash";

const std::vector<SceneEntry>& sceneTable();
// The row of a --start name; null for a name the game does not have.
const SceneEntry* findSceneByStartName(const std::string& name);
// The class name of the screen that `scene` holds, or "" when it holds none of the table's.
std::string screenClassName(const engine::Scene* scene);
// The start names for messages: "splash, home, runner or result".
std::string startNamesText();
