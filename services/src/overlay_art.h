#pragma once
// The game's font and pictures as the service screens draw them: made on first use and kept for
// the next frames (main thread). A label or picture that cannot be made is null: the overlays'
// pixel font stands in.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/node.h"

namespace services::detail {

class OverlayArt {
public:
    // `text` in the game's font at `size`.
    engine::Node* label(const std::string& text, int size);
    engine::Node* picture(const std::string& file);

    // Frames that show changing texts (a board's rows) let go of the labels they did not ask for:
    // begin before drawing, end after.
    void beginFrame() { labelsUsed_.clear(); }
    void dropLabelsNotUsedThisFrame();
    void dropLabels() { labels_.clear(); }

private:
    std::map<std::pair<std::string, int>, std::shared_ptr<engine::Node>> labels_;
    std::set<std::pair<std::string, int>> labelsUsed_;
    std::map<std::string, std::shared_ptr<engine::Node>> pictures_;
};

}  // namespace services::detail
