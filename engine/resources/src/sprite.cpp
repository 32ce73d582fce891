/*
 * Gives a sprite its picture and turns that picture into one textured quad per draw. A picture
 * file, a sheet frame's name or a ready SpriteFrame all end in setSpriteFrame, which stores the
 * shared frame and takes the content size from its untrimmed size. Drawing then places the trimmed
 * rectangle inside that size, picks texture coordinates for turned or mirrored frames, and hands
 * the quad to the canvas if it reaches the visible area.
 */
#include "engine/sprite.h"

#include <unordered_map>

#include "engine/assets.h"

namespace engine {

SpriteFramePtr SpriteFrame::wholeTexture(std::shared_ptr<Texture> texture, const std::string& name) {
    auto frame = std::make_shared<SpriteFrame>();
    frame->name = name;
    frame->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    frame->originalSize = texture->size();
    // Moved last, since the lines above still read the size through this pointer, which must not
    // be null.
    frame->texture = std::move(texture);
    return frame;
}

namespace {
// One whole-picture frame per picture file, so a picture change allocates nothing.
SpriteFramePtr pictureFrame(const std::string& file) {
    static std::unordered_map<std::string, SpriteFramePtr> frames;
    auto it = frames.find(file);
    // A kept frame is reused only while TextureCache still holds the very texture it points to.
    // After the cache is cleared, the comparison fails and a new frame replaces the old one.
    if (it != frames.end() && it->second->texture == TextureCache::instance().find(file)) return it->second;
    SpriteFramePtr frame = SpriteFrame::wholeTexture(TextureCache::instance().get(file), file);
    frames[file] = frame;
    return frame;
}
}  // namespace

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite* Sprite::create(const std::string& pictureFile) {
    Sprite* s = makeNode<Sprite>();
    s->setTexture(pictureFile);
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFramePtr frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!frame) throw AssetError(frameName, "no loaded sprite sheet has this frame");
    return createWithSpriteFrame(std::move(frame));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFramePtr frame) {
    Sprite* s = makeNode<Sprite>();
    s->setSpriteFrame(std::move(frame));
    return s;
}

void Sprite::setTexture(const std::string& pictureFile) {
    setSpriteFrame(pictureFrame(pictureFile));
}

void Sprite::setSpriteFrame(SpriteFramePtr frame) {
    // A null frame leaves the present picture and content size as they are.
    if (!frame) return;
    frame_ = std::move(frame);
    setContentSize(frame_->originalSize);
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFramePtr frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!frame) throw AssetError(frameName, "no loaded sprite sheet has this frame");
    setSpriteFrame(std::move(frame));
}

const std::string& Sprite::getPictureName() const {
    // Static, so the reference returned for a sprite without a frame stays valid.
    static const std::string none;
    return frame_ ? frame_->name : none;
}

Quad makeFrameQuad(const SpriteFrame& f, const Affine& toWorld, Color4B color, bool flipX, bool flipY) {
    float w = f.rect.size.width, h = f.rect.size.height;
    // The offset runs from the centre of the untrimmed picture to the centre of the trimmed one:
    // original width 100, offset 5 and trimmed width 60 give left = 50 + 5 - 30 = 25.
    float left = f.originalSize.width / 2 + f.offset.x - w / 2;
    float bottom = f.originalSize.height / 2 + f.offset.y - h / 2;
    Quad q = rectQuad(toWorld, Rect(left, bottom, w, h), f.rect, color);
    float x = f.rect.origin.x, y = f.rect.origin.y;
    if (f.rotated) {
        // Stored turned 90 degrees clockwise: frame pixel (u, v) is texture (x + h - 1 - v, y + u).
        q.uv[0] = {x, y};
        q.uv[1] = {x, y + w};
        q.uv[2] = {x + h, y};
        q.uv[3] = {x + h, y + w};
    }
    // Corners run bottom left, bottom right, top left, top right, so swapping 0 with 1 and 2 with
    // 3 mirrors left and right. Only texture coordinates change; the trimmed rectangle keeps its
    // place.
    if (flipX) std::swap(q.uv[0], q.uv[1]), std::swap(q.uv[2], q.uv[3]);
    if (flipY) std::swap(q.uv[0], q.uv[2]), std::swap(q.uv[1], q.uv[3]);
    return q;
}

void Sprite::draw(Canvas& canvas, const Affine& toWorld) const {
    if (!frame_ || !frame_->texture || getOpacity() == 0) return;
    Color3B c = getColor();
    Quad q = makeFrameQuad(*frame_, toWorld, {c.r, c.g, c.b, getOpacity()}, flipX_, flipY_);
    // Skip sprites wholly outside the visible area (most of a level chunk is off screen), and
    // those that only touch its edge (the world laid on beyond a screen's margins): they
    // cover no pixel, and their pictures need not be decoded for this frame.
    Rect vis = canvas.visibleArea();
    // The sprite may be turned, so its box is taken over all four corners.
    float minX = std::min(std::min(q.pos[0].x, q.pos[1].x), std::min(q.pos[2].x, q.pos[3].x));
    float maxX = std::max(std::max(q.pos[0].x, q.pos[1].x), std::max(q.pos[2].x, q.pos[3].x));
    float minY = std::min(std::min(q.pos[0].y, q.pos[1].y), std::min(q.pos[2].y, q.pos[3].y));
    float maxY = std::max(std::max(q.pos[0].y, q.pos[1].y), std::max(q.pos[2].y, q.pos[3].y));
    if (!(minX < vis.getMaxX() && maxX > vis.getMinX() && minY < vis.getMaxY() && maxY > vis.getMinY())) return;
    canvas.drawQuads(frame_->texture.get(), &q, 1, blend_);
}

}  // namespace engine
