#pragma once
// A picture or a frame of a sprite sheet: which pixels of which texture, and where they sit
// inside the frame's original (untrimmed) size.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/texture.h"
#include "engine/types.h"

namespace engine {

struct SpriteFrame {
    std::string name;
    std::shared_ptr<Texture> texture;  // shared with the texture cache
    // Trimmed pixels in the texture, texture pixels from the top left, y down; width and
    // height are the unrotated size.
    Rect rect;
    // Stored turned 90 degrees clockwise in the texture (it then covers rect.height wide and
    // rect.width tall there).
    bool rotated = false;
    // Centre of the trimmed part minus centre of the original, y up.
    Vec2 offset;
    Size originalSize;

    // A frame showing a whole texture.
    static std::shared_ptr<const SpriteFrame> wholeTexture(std::shared_ptr<Texture> texture, const std::string& name);
};

using SpriteFramePtr = std::shared_ptr<const SpriteFrame>;

// Frames by name, loaded from sprite sheets (property lists that sheet packers write).
class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    // Loads a sheet and its texture (the one its metadata names, else the sheet's name with
    // .png). Loading a sheet that is loaded already changes nothing. Throws AssetError.
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool isSheetLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFramePtr frame);
    // Null when no loaded sheet has the frame.
    SpriteFramePtr getSpriteFrameByName(const std::string& name) const;
    void clear();

private:
    std::unordered_map<std::string, SpriteFramePtr> frames_;
    std::unordered_map<std::string, bool> sheets_;
};

}  // namespace engine
