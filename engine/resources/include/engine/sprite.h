#pragma once
// A node that shows a picture file or a sprite-sheet frame. Anchor (0.5, 0.5) by default.
// Changing the picture resets the content size to the new picture's original size.

#include <string>

#include "engine/node.h"
#include "engine/sprite_frame.h"

namespace engine {

class Sprite : public Node {
public:
    // Throw AssetError when the file or frame does not exist.
    static Sprite* create(const std::string& pictureFile);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFramePtr frame);

    Sprite();
    // Picture change: a file (through the texture cache) or a frame.
    void setTexture(const std::string& pictureFile);
    void setSpriteFrame(SpriteFramePtr frame);
    void setSpriteFrame(const std::string& frameName);
    const SpriteFramePtr& getSpriteFrame() const { return frame_; }
    // The file or frame name now shown.
    const std::string& getPictureName() const;

    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(Canvas& canvas, const Affine& toWorld) const override;

private:
    SpriteFramePtr frame_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA;
};

// Fills a quad for `frame` drawn at its place inside a box of the frame's original size,
// in the node space of the sprite; shared by sprites and by anything drawing frames.
Quad makeFrameQuad(const SpriteFrame& frame, const Affine& toWorld, Color4B color, bool flipX = false,
                   bool flipY = false);

}  // namespace engine
