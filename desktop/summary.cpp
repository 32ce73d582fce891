/*
 * Builds a one-line JSON summary of the game's present state from static counters in Gameplay and
 * Homepage, the sign-in state and the running scene's children.
 */
#include <cstdio>
#include <string>

#include "Gameplay.h"
#include "Homepage.h"
#include "StateManager.h"
#include "engine/director.h"
#include "resultscreen.h"
#include "run.h"

namespace desktop {

namespace {
// The class name of the running scene's screen.
std::string sceneName() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return "";
    // The first child that is either screen decides the name, so the order of the children matters
    // when both are present.
    for (const auto& child : scene->getChildren()) {
        if (dynamic_cast<Gameplay*>(child.get())) return "Gameplay";
        if (dynamic_cast<resultscreen*>(child.get())) return "resultscreen";
    }
    return "Scene";
}
}  // namespace

std::string summaryLine(unsigned long long frames) {
    const bool signedIn = StateManager::IsSignedIn();
    char line[256];
    // The temporary string from sceneName() lives until this call ends, so its c_str() stays valid
    // while the line is written.
    std::snprintf(line, sizeof line,
                  "{\"frames\":%llu,\"scene\":\"%s\",\"miles\":%d,\"gifts\":%d,\"rabbits\":%d,\"sound\":%d,"
                  "\"signed_in\":%s}",
                  frames, sceneName().c_str(), Gameplay::Miles, Gameplay::gifts, Gameplay::Rabbit_count,
                  Homepage::sound_flag, signedIn ? "true" : "false");
    return line;
}

}  // namespace desktop
