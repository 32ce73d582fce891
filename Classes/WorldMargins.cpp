#include "WorldMargins.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/texture.h"
#include "engine/view.h"

using namespace engine;

namespace margins {
namespace {

constexpr float kDesignWidth = 1280, kDesignHeight = 720;
constexpr const char* kEdgeSuffix = " (edge)";

// A sprite showing the texels `texels` (texture pixels, top left, y down) of `whole`, placed
// so that its `anchor` sits at `at` and stretched to `size` units, a child of `parent`.
Sprite* stretched(Node* parent, const SpriteFrame& whole, Rect texels, Vec2 anchor, Vec2 at, Size size, int z) {
    auto frame = std::make_shared<SpriteFrame>();
    frame->name = whole.name + kEdgeSuffix;  // not the picture itself to whoever looks for it
    frame->texture = whole.texture;
    frame->rect = texels;
    frame->originalSize = texels.size;
    Sprite* s = Sprite::createWithSpriteFrame(std::move(frame));
    s->setAnchorPoint(anchor);
    s->setPosition(at);
    s->setScaleX(size.width / texels.size.width);
    s->setScaleY(size.height / texels.size.height);
    s->setColor(parent->getColor());
    s->setOpacity(parent->getOpacity());
    parent->addChild(s, z);
    return s;
}

}  // namespace

void prefetch(const std::vector<std::string>& pictures) {
    const Rect visible = Director::getInstance()->getOpenGLView()
                             ? Director::getInstance()->getOpenGLView()->getVisibleRect()
                             : Rect(0, 0, kDesignWidth, kDesignHeight);
    const bool margins = visible.getMinX() < 0 || visible.getMinY() < 0 || visible.getMaxX() > kDesignWidth ||
                         visible.getMaxY() > kDesignHeight;
    TextureCache::instance().prefetch(pictures, 1, margins ? TextureCache::Need::Later : TextureCache::Need::WhenDrawn);
}

void stretch_edges(Sprite* picture, unsigned edges) {
    const SpriteFramePtr& frame = picture->getSpriteFrame();
    if (!frame || !frame->texture || frame->rotated || frame->rect.size != frame->originalSize) return;
    const Rect r = frame->rect;
    const float w = r.size.width, h = r.size.height, x0 = r.getMinX(), y0 = r.getMinY();
    const float right = x0 + w - 1, bottom = y0 + h - 1;  // the last texel column and row
    const int z = -1;
    if (edges & kLeft) stretched(picture, *frame, {x0, y0, 1, h}, {1, 0}, {0, 0}, {kReach, h}, z);
    if (edges & kRight) stretched(picture, *frame, {right, y0, 1, h}, {0, 0}, {w, 0}, {kReach, h}, z);
    for (Edge edge : {kTop, kBottom}) {
        if (!(edges & edge)) continue;
        // Texture row 0 is the picture's top; the strip reaches up from the top edge or down
        // from the bottom one, with the corner texels beside it.
        const bool top = edge == kTop;
        const float row = top ? y0 : bottom, y = top ? h : 0, anchorY = top ? 0 : 1;
        stretched(picture, *frame, {x0, row, edges & kPlain ? 1.0f : w, 1}, {0, anchorY}, {0, y}, {w, kReach}, z);
        if (edges & kNoCorners) continue;
        stretched(picture, *frame, {x0, row, 1, 1}, {1, anchorY}, {0, y}, {kReach, kReach}, z);
        stretched(picture, *frame, {right, row, 1, 1}, {0, anchorY}, {w, y}, {kReach, kReach}, z);
    }
}

Sprite* add_beside(Node* parent, const char* pictureFile, Vec2 corner, int z) {
    Sprite* s = Sprite::create(pictureFile);
    s->setAnchorPoint({0, 0});
    s->setPosition(corner);
    parent->addChild(s, z);
    return s;
}

void extend_backdrop(Sprite* screen, const Backdrop& backdrop) {
    const SpriteFramePtr& frame = screen->getSpriteFrame();
    if (!frame || !frame->texture || frame->rotated || frame->rect.size != frame->originalSize) return;
    std::vector<std::string> pictures(backdrop.rows, backdrop.rows + backdrop.rowCount);
    for (const char* p : {backdrop.leftNear, backdrop.rightNear, backdrop.roof, backdrop.veil})
        if (p) pictures.emplace_back(p);
    prefetch(pictures);
    const Rect r = frame->rect;
    const float w = r.size.width, h = r.size.height;
    // Behind everything: the sky row's edges, going on every way (its colour changes only
    // with the height, the sun stays where it is); the row itself would only be hidden.
    Sprite* sky = add_beside(screen, backdrop.rows[0], {0, 0}, -2);
    stretch_edges(sky, kAllEdges | kPlain);
    sky->setOpacity(0);
    // The rows beside the backdrop, in their order, then the ground strip and the soil.
    for (int i = 1; i < backdrop.rowCount; ++i) {
        const bool last = i == backdrop.rowCount - 1;
        add_beside(screen, last && backdrop.leftNear ? backdrop.leftNear : backdrop.rows[i], {-kDesignWidth, 0}, -1);
        add_beside(screen, last && backdrop.rightNear ? backdrop.rightNear : backdrop.rows[i], {w, 0}, -1);
    }
    if (backdrop.roof)
        for (float x : {-kDesignWidth, 0.0f, w}) add_beside(screen, backdrop.roof, {x, h}, -1);
    if (backdrop.veil) {
        Sprite* veil = add_beside(screen, backdrop.veil, {0, 0}, -1);
        veil->setOpacity(backdrop.veilOpacity);
        stretch_edges(veil, kAllEdges);
        veil->setOpacity(0);  // the backdrop carries its own
    }
    const float ground = backdrop.groundHeight, x0 = r.getMinX(), groundTop = r.getMinY() + h - ground;
    stretched(screen, *frame, {x0, groundTop, 1, ground}, {1, 0}, {0, 0}, {kReach, ground}, -1);
    stretched(screen, *frame, {x0 + w - 1, groundTop, 1, ground}, {0, 0}, {w, 0}, {kReach, ground}, -1);
    stretch_edges(screen, kBottom);
}

}  // namespace margins
