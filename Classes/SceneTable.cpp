/*
 * Holds the list of screens and answers lookups on it: a start name gives a row, and a scene gives
 * the class name of the screen inside it. The lookups and the message text all walk the same
 * table, so they follow its row order.
 */
#include "SceneTable.h"

#include "Gameplay.h"
#include "Homepage.h"
#include "Splash.h"
#include "resultscreen.h"

namespace {
template <class Screen>
bool holds(const engine::Node* layer) {
    return dynamic_cast<const Screen*>(layer) != nullptr;
}
}  // namespace

const std::vector<SceneEntry>& sceneTable() {
    // Built on the first call and kept until the program ends, so the row pointers handed out by
    // findSceneByStartName stay valid.
    static const std::vector<SceneEntry> table{
        {"splash", "Splash", &Splash::createScene, &holds<Splash>},
        {"home", "Homepage", &Homepage::createScene, &holds<Homepage>},
        {"runner", "Gameplay", &Gameplay::createScene, &holds<Gameplay>},
        {"result", "resultscreen", &resultscreen::createScene, &holds<resultscreen>},
    };
    return table;
}

const SceneEntry* findSceneByStartName(const std::string& name) {
    for (const SceneEntry& entry : sceneTable())
        if (name == entry.startName) return &entry;
    return nullptr;
}

std::string screenClassName(const engine::Scene* scene) {
    if (!scene) return "";
    for (const auto& child : scene->getChildren())
        for (const SceneEntry& entry : sceneTable())
            if (entry.isScreen(child.get())) return entry.className;
    return "";
}

std::string startNamesText() {
    const std::vector<SceneEntry>& table = sceneTable();
    std::string text;
    for (size_t i = 0; i < table.size(); ++i) {
        // With four rows the separators are none, ", ", ", " and " or "; a single row gets none.
        if (i > 0) text += i + 1 == table.size() ? " or " : ", ";
        text += table[i].startName;
    }
    return text;
}
