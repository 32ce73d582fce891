// The one notice line that the services and the desktop activity show above the game.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/director.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "overlay_registry.h"
#include "pixel_font.h"
#include "services/overlays.h"

namespace services {
namespace {

constexpr uint64_t kNoticeFrames = 180;  // three seconds of game time at 60 frames per second
constexpr float kPixel = 3;
// Below the menus' bottom row of buttons and the result screen's, above the screen's edge.
constexpr float kBottomMargin = 16;
constexpr float kBelowBanner = 56;  // the banner is 40 high at the top

uint64_t frameNow() {
    return engine::Director::getInstance()->getTotalFrames();
}

// Counted in frames run, not frames drawn: a headless run draws only the frames it takes
// screenshots of, and a notice must not outlast its three seconds there either. A notice tells
// of the screen it shows over, so it also ends when another screen takes over (the sign-in
// does not follow the player into the run); one asked for during a fade belongs to the screen
// the fade leads to. While an ad or a Play Games screen covers the game's screen, the notice
// waits under it, its frames running on.
struct Notice : detail::Overlay {
    std::mutex mutex;
    std::string text;
    bool stamped = false;
    uint64_t shownAt = 0;  // the frame in which it first showed
    bool placed = false;   // its screen is known
    std::weak_ptr<engine::Node> screen;

    // Main thread only, like the frame count and the scene they read.
    void place() {
        engine::Director* director = engine::Director::getInstance();
        engine::Scene* running = director->getRunningScene();
        if (placed || director->isFading() || !running) return;
        placed = true;
        screen = running->shared_from_this();
    }
    bool showing() {
        if (!stamped || frameNow() - shownAt >= kNoticeFrames) return false;
        place();
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return !placed || (running && screen.lock().get() == running);
    }

    int layer() const override { return detail::kLayerNotice; }
    bool touch(engine::Vec2, const engine::Rect&) override { return false; }

    void draw(engine::Canvas& canvas, const engine::Rect& v) override {
        if (serviceOverlayCoversScreen()) return;  // that is no screen of the game's
        std::string shown;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!showing()) return;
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

// The standing notice: asked for its text in every drawn frame, shown while there is one, at
// the top of the screen, just below the banner's place; red, as it tells of a loss.
struct StandingNotice : detail::Overlay {
    std::mutex mutex;
    std::function<std::string()> source;

    std::string text() {
        std::lock_guard<std::mutex> lock(mutex);
        return source ? source() : std::string();
    }

    int layer() const override { return detail::kLayerNotice + 1; }
    bool touch(engine::Vec2, const engine::Rect&) override { return false; }

    void draw(engine::Canvas& canvas, const engine::Rect& v) override {
        const std::string shown = text();
        if (shown.empty()) return;
        float w = detail::textWidth(shown, kPixel) + 32;
        engine::Rect box{v.getMidX() - w / 2, v.getMaxY() - kBelowBanner - 44, w, 44};
        detail::fillRect(canvas, box, {150, 20, 20, 235});
        detail::drawTextCentred(canvas, shown, {box.getMidX(), box.getMidY()}, kPixel, {255, 255, 255, 255});
    }
};

StandingNotice& standingNotice() {
    static std::shared_ptr<StandingNotice>* kept = [] {
        auto* made = new std::shared_ptr<StandingNotice>(std::make_shared<StandingNotice>());
        detail::addOverlay(*made);
        return made;
    }();
    return **kept;
}

}  // namespace

void setStandingNotice(std::function<std::string()> source) {
    StandingNotice& n = standingNotice();
    std::lock_guard<std::mutex> lock(n.mutex);
    n.source = std::move(source);
}

std::string currentStandingNotice() {
    return standingNotice().text();
}

void showNotice(const std::string& text) {
    // The service threads call this too; the frame count lives on the main thread, so the
    // notice takes its start there, in the frame's queued tasks.
    engine::Director::getInstance()->getScheduler()->runOnMainThread([text] {
        Notice& n = notice();
        std::lock_guard<std::mutex> lock(n.mutex);
        n.text = text;
        n.stamped = true;
        n.shownAt = frameNow();
        n.placed = false;
        n.place();
    });
}

std::string currentNotice() {
    if (serviceOverlayCoversScreen()) return {};
    Notice& n = notice();
    std::lock_guard<std::mutex> lock(n.mutex);
    return n.showing() ? n.text : std::string();
}

}  // namespace services
