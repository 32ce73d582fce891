#include "pausing.h"

#include <exception>
#include <memory>

#include "SceneTable.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/sprite.h"

namespace shell {

Pause::Pause(Activity& activity) : activity_(activity) {
    engine::Application::setPauseHandler([this] { pause(); });
}

Pause::~Pause() {
    engine::Application::setPauseHandler({});
}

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
    if (hidden) {
        // Back from the background a run shows paused; a menu simply goes on.
        if (screenClassName(engine::Director::getInstance()->getRunningScene()) == "Gameplay") paused_ = true;
        activity_.enterBackground();
    } else if (!paused_) {
        activity_.enterForeground();
    }
}

void drawPauseNotice(engine::Canvas& canvas) {
    // Kept for the whole program: no frames run while paused, so nothing else holds them. The
    // play button's picture says that a tap plays on, as on the menu.
    static std::shared_ptr<engine::Node> label = []() -> std::shared_ptr<engine::Node> {
        try {
            engine::Label* l = engine::Label::createWithTTF("Paused - tap or press a key", "arial.ttf", 56);
            if (l) return l->shared_from_this();
        } catch (const std::exception&) {
            // Without the font the dimmed screen alone says it.
        }
        return nullptr;
    }();
    static std::shared_ptr<engine::Node> resume = []() -> std::shared_ptr<engine::Node> {
        try {
            engine::Sprite* s = engine::Sprite::create("play.png");
            if (s) return s->shared_from_this();
        } catch (const std::exception&) {
        }
        return nullptr;
    }();
    const engine::Rect area = canvas.visibleArea();
    const engine::Quad veil = engine::rectQuad(engine::Affine{}, area, {}, {0, 0, 0, 160});
    canvas.drawQuads(nullptr, &veil, 1, engine::BlendFunc::ALPHA);
    if (resume) {
        resume->setPosition(area.getMidX(), area.getMidY() + 90);
        resume->visit(canvas, engine::Affine{});
    }
    if (!label) return;
    label->setPosition(area.getMidX(), area.getMidY() - 60);
    label->visit(canvas, engine::Affine{});
}

}  // namespace shell
