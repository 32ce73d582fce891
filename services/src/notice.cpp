// The one notice line that the services and the desktop activity show above the game.

#include <memory>
#include <mutex>
#include <string>

#include "overlay_registry.h"
#include "pixel_font.h"
#include "services/overlays.h"

namespace services {
namespace {

constexpr int kNoticeFrames = 180;  // three seconds at 60 frames per second
constexpr float kPixel = 3;
// Below the menus' bottom row of buttons and the result screen's, above the screen's edge.
constexpr float kBottomMargin = 16;

struct Notice : detail::Overlay {
    std::mutex mutex;
    std::string text;
    int framesLeft = 0;

    int layer() const override { return detail::kLayerNotice; }
    bool touch(engine::Vec2, const engine::Rect&) override { return false; }

    void draw(engine::Canvas& canvas, const engine::Rect& v) override {
        std::string shown;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (framesLeft <= 0) return;
            --framesLeft;
            shown = text;
        }
        float w = detail::textWidth(shown, kPixel) + 32;
        engine::Rect box{v.getMidX() - w / 2, v.getMinY() + kBottomMargin, w, 44};
        detail::fillRect(canvas, box, {20, 70, 40, 230});
        detail::drawTextCentred(canvas, shown, {box.getMidX(), box.getMidY()}, kPixel, {255, 255, 255, 255});
    }
};

// NOTE: never destroyed, like the registry, so a notice asked for during exit finds it.
Notice& notice() {
    static std::shared_ptr<Notice>* kept = [] {
        auto* made = new std::shared_ptr<Notice>(std::make_shared<Notice>());
        detail::addOverlay(*made);
        return made;
    }();
    return **kept;
}

}  // namespace

void showNotice(const std::string& text) {
    Notice& n = notice();
    std::lock_guard<std::mutex> lock(n.mutex);
    n.text = text;
    n.framesLeft = kNoticeFrames;
}

std::string currentNotice() {
    Notice& n = notice();
    std::lock_guard<std::mutex> lock(n.mutex);
    return n.framesLeft > 0 ? n.text : std::string();
}

}  // namespace services
