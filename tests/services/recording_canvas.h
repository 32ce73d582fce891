#pragma once
// A canvas that keeps every quad drawn, for tests of what the overlays show.

#include <algorithm>
#include <vector>

#include "engine/canvas.h"

namespace services::test {

class RecordingCanvas : public engine::Canvas {
public:
    explicit RecordingCanvas(engine::Rect visible = {0, 0, 1280, 720}) : visible_(visible) {}
    void drawQuads(const engine::Texture* texture, const engine::Quad* quads, size_t count,
                   engine::BlendFunc) override {
        quads_.insert(quads_.end(), quads, quads + count);
        textured_.insert(textured_.end(), count, texture != nullptr);
    }
    engine::Rect visibleArea() const override { return visible_; }

    const std::vector<engine::Quad>& quads() const { return quads_; }
    // Whether quad i shows a picture (a sprite, a label's text) rather than a plain fill.
    bool textured(size_t i) const { return textured_.at(i); }
    void clear() {
        quads_.clear();
        textured_.clear();
    }
    // The box around everything drawn (empty when nothing was).
    engine::Rect bounds() const {
        if (quads_.empty()) return {};
        float minX = quads_[0].pos[0].x, maxX = minX, minY = quads_[0].pos[0].y, maxY = minY;
        for (const engine::Quad& q : quads_) {
            for (const engine::Vec2& p : q.pos) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }

private:
    engine::Rect visible_;
    std::vector<engine::Quad> quads_;
    std::vector<bool> textured_;
};

}  // namespace services::test
