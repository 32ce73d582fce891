#include "services/overlays.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/director.h"
#include "overlay_registry.h"

namespace services {
namespace detail {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<Overlay>> overlays;  // in registration order
    engine::Rect visible{0, 0, 1280, 720};
};

// NOTE: never destroyed, so overlays that die during exit (a service object held in a
// static) can still unregister.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// Lowest layer first; at equal layers, in registration order.
std::vector<std::shared_ptr<Overlay>> snapshot() {
    Registry& r = registry();
    std::vector<std::shared_ptr<Overlay>> list;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        for (const auto& weak : r.overlays) {
            if (auto o = weak.lock()) list.push_back(std::move(o));
        }
    }
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->layer() < b->layer(); });
    return list;
}

}  // namespace

void addOverlay(const std::shared_ptr<Overlay>& overlay) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.overlays.push_back(overlay);
}

void removeOverlay(const Overlay* overlay) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::erase_if(r.overlays, [overlay](const std::weak_ptr<Overlay>& weak) {
        auto o = weak.lock();
        return !o || o.get() == overlay;
    });
}

// Every touch meets the overlays before the game, whether it comes from the window, a script,
// a recording or a test. NOTE: put in while the program starts, single-threaded: overlays may
// be made on a service's thread, and the director reads its filter on the main thread.
const bool kOverlaysFilterTouches = [] {
    engine::Director::getInstance()->setTouchFilter(&services::handleServiceOverlayTouch);
    engine::Director::getInstance()->setKeyFilter(
        [](engine::KeyCode code) { return services::handleServiceOverlayKey(static_cast<int>(code)); });
    return true;
}();

engine::Rect lastVisibleArea() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.visible;
}

}  // namespace detail

void drawServiceOverlays(engine::Canvas& canvas) {
    engine::Rect visible = canvas.visibleArea();
    {
        detail::Registry& r = detail::registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.visible = visible;
    }
    for (const auto& o : detail::snapshot()) o->draw(canvas, visible);
}

bool handleServiceOverlayTouch(engine::Vec2 designPoint) {
    engine::Rect visible = detail::lastVisibleArea();
    auto list = detail::snapshot();
    // The overlay drawn last is asked first.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->touch(designPoint, visible)) return true;
    }
    return false;
}

bool handleServiceOverlayKey(int keyCode) {
    if (keyCode != static_cast<int>(engine::KeyCode::KEY_BACK)) return false;
    auto list = detail::snapshot();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->back()) return true;
    }
    return false;
}

bool serviceOverlayCoversScreen() {
    auto list = detail::snapshot();
    return std::any_of(list.begin(), list.end(), [](const auto& o) { return o->coversScreen(); });
}

}  // namespace services
