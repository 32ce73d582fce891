/*
 * Reads the game's static counters, the engine's running scene and the stored totals at the moment
 * of the call and formats them as one JSON line.
 */
#include "summary.h"

#include <cstdio>
#include <string>

#include "Gameplay.h"
#include "Homepage.h"
#include "SceneTable.h"
#include "StateManager.h"
#include "engine/director.h"
#include "engine/user_default.h"

namespace shell {

std::string summaryLine(unsigned long long frames) {
    const bool signedIn = StateManager::IsSignedIn();
    char line[256];
    // The line holds at most 255 characters, and the scene name goes in unescaped, so it must
    // contain no quote or backslash.
    std::snprintf(line, sizeof line,
                  "{\"frames\":%llu,\"scene\":\"%s\",\"miles\":%d,\"gifts\":%d,\"rabbits\":%d,\"sound\":%d,"
                  "\"signed_in\":%s,\"best\":%d,\"saved\":%s}",
                  frames, screenClassName(engine::Director::getInstance()->getRunningScene()).c_str(), Gameplay::Miles,
                  Gameplay::gifts, Gameplay::Rabbit_count, Homepage::sound_flag, signedIn ? "true" : "false",
                  Gameplay::stored_best(),
                  engine::UserDefault::getInstance()->writeProblem().empty() ? "true" : "false");
    return line;
}

}  // namespace shell
