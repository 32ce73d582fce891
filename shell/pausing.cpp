#include "pausing.h"

#include <exception>
#include <memory>

#include "engine/label.h"

namespace shell {

bool Pause::press(Source source, long long id, bool pauses) {
    if (paused_) {
        used_.insert({source, id});
        resume();
        return true;
    }
    if (!pauses) return false;
    used_.insert({source, id});
    pause();
    return true;
}

bool Pause::move(Source source, long long id) const {
    return used_.count({source, id}) > 0;
}

bool Pause::release(Source source, long long id) {
    return used_.erase({source, id}) > 0;
}

void Pause::pause() {
    if (paused_) return;
    paused_ = true;
    activity_.enterBackground();
}

void Pause::resume() {
    if (!paused_) return;
    paused_ = false;
    if (!hidden_) activity_.enterForeground();
}

void Pause::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden)
        activity_.enterBackground();
    else if (!paused_)
        activity_.enterForeground();
}

void drawPauseNotice(engine::Canvas& canvas) {
    // Kept for the whole program: no frames run while paused, so nothing else holds it.
    static std::shared_ptr<engine::Node> label = []() -> std::shared_ptr<engine::Node> {
        try {
            engine::Label* l = engine::Label::createWithTTF("Paused - press P", "arial.ttf", 56);
            if (l) return l->shared_from_this();
        } catch (const std::exception&) {
            // Without the font the dimmed screen alone says it.
        }
        return nullptr;
    }();
    const engine::Rect area = canvas.visibleArea();
    const engine::Quad veil = engine::rectQuad(engine::Affine{}, area, {}, {0, 0, 0, 160});
    canvas.drawQuads(nullptr, &veil, 1, engine::BlendFunc::ALPHA);
    if (!label) return;
    label->setPosition(area.getMidX(), area.getMidY());
    label->visit(canvas, engine::Affine{});
}

}  // namespace shell
