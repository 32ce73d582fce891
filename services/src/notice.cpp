// The one notice line that the services and the desktop activity show above the game.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/director.h"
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
// screenshots of, and a notice must not outlast its three seconds there either.
struct Notice : detail::Overlay {
    std::mutex mutex;
    std::string text;
    bool stamped = false;
    uint64_t shownAt = 0;  // the frame in which it first showed

    // Main thread only, like the frame count it reads.
    bool showing() const { return stamped && frameNow() - shownAt < kNoticeFrames; }

    int layer() const override { return detail::kLayerNotice; }
    bool touch(engine::Vec2, const engine::Rect&) override { return false; }

    void draw(engine::Canvas& canvas, const engine::Rect& v) override {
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
    });
}

std::string currentNotice() {
    Notice& n = notice();
    std::lock_guard<std::mutex> lock(n.mutex);
    return n.showing() ? n.text : std::string();
}

}  // namespace services
