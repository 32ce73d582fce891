#include "firebase/admob/interstitial_ad.h"

#include <mutex>
#include <string>
#include <vector>

#include "admob_internal.h"
#include "overlay_registry.h"
#include "pixel_font.h"

namespace firebase::admob {
namespace {

constexpr const char* kObject = "InterstitialAd";
constexpr float kCloseSize = 72;
constexpr float kCloseMargin = 16;

}  // namespace

// Main thread only, like the banner.
struct InterstitialAd::Impl : services::detail::Overlay {
    int instance = 0;
    std::string adUnit;
    bool initializeStarted = false;
    bool initialized = false;
    bool loading = false;
    bool loaded = false;
    bool used = false;     // its one ad has been shown
    bool showing = false;  // on screen until the player closes it
    Future<void> initializeResult, loadResult, showResult;

    bool onScreen() const { return showing && testing::placeholdersVisible(); }

    static engine::Rect closeBox(const engine::Rect& v) {
        return {v.getMaxX() - kCloseMargin - kCloseSize, v.getMaxY() - kCloseMargin - kCloseSize, kCloseSize,
                kCloseSize};
    }

    int layer() const override { return services::detail::kLayerInterstitial; }
    bool coversScreen() const override { return onScreen(); }

    void draw(engine::Canvas& canvas, const engine::Rect& v) override {
        if (!onScreen()) return;
        using namespace services::detail;
        const engine::Color4B ink{40, 110, 200, 255};
        fillRect(canvas, v, {250, 250, 235, 255});
        strokeRect(canvas, {v.getMinX() + 8, v.getMinY() + 8, v.size.width - 16, v.size.height - 16}, 6, ink);
        drawTextCentred(canvas, "TEST AD", {v.getMidX(), v.getMidY() + 60}, 16, ink);
        drawTextCentred(canvas, "INTERSTITIAL", {v.getMidX(), v.getMidY() - 60}, 6, ink);
        drawTextCentred(canvas, adUnit, {v.getMidX(), v.getMidY() - 120}, 3, {90, 90, 90, 255});
        drawTextCentred(canvas, "TAP X TO CLOSE", {v.getMidX(), v.getMinY() + 60}, 4, {90, 90, 90, 255});
        engine::Rect x = closeBox(v);
        fillRect(canvas, x, {60, 60, 60, 255});
        drawTextCentred(canvas, "X", {x.getMidX(), x.getMidY()}, 8, {255, 255, 255, 255});
    }

    // While it shows the ad takes every touch; only its close button closes it.
    bool touch(engine::Vec2 point, const engine::Rect& v) override {
        if (!onScreen()) return false;
        if (closeBox(v).containsPoint(point)) showing = false;
        return true;
    }
};

namespace {

std::mutex gLiveMutex;
std::vector<std::weak_ptr<InterstitialAd::Impl>> gLive;

}  // namespace

InterstitialAd::InterstitialAd() : impl_(std::make_shared<Impl>()) {
    impl_->instance = detail::nextInstance(kObject);
    services::detail::addOverlay(impl_);
    std::lock_guard<std::mutex> lock(gLiveMutex);
    std::erase_if(gLive, [](const auto& w) { return w.expired(); });
    gLive.push_back(impl_);
}

InterstitialAd::~InterstitialAd() {
    services::detail::removeOverlay(impl_.get());
}

Future<void> InterstitialAd::Initialize(AdParent parent, const char* ad_unit_id) {
    std::string unit = ad_unit_id ? ad_unit_id : "";
    detail::record(kObject, impl_->instance, "Initialize", "ad_unit=" + unit, {parent});
    if (impl_->initializeStarted) {
        return detail::completed(kAdMobErrorAlreadyInitialized, "the interstitial is initialised already");
    }
    impl_->initializeStarted = true;
    impl_->adUnit = unit;
    int error = testing::behaviour().initializeError;
    std::weak_ptr<Impl> weak = impl_;
    impl_->initializeResult =
        detail::startOperation(error, error ? "initialisation failed (scripted)" : "", [weak](int e) {
            if (auto impl = weak.lock()) impl->initialized = (e == kAdMobErrorNone);
        });
    return impl_->initializeResult;
}

Future<void> InterstitialAd::InitializeLastResult() const {
    return impl_->initializeResult;
}

Future<void> InterstitialAd::LoadAd(const AdRequest& request) {
    (void)request;
    detail::record(kObject, impl_->instance, "LoadAd", {});
    Impl& ad = *impl_;
    if (!ad.initialized) {
        ad.loadResult = detail::completed(kAdMobErrorUninitialized, "the interstitial is not initialised");
    } else if (ad.used) {
        ad.loadResult = detail::completed(kAdMobErrorAlreadyShown, "this interstitial has shown its ad");
    } else if (ad.loaded) {
        ad.loadResult = detail::completed();
    } else if (!ad.loading) {
        ad.loading = true;
        int error = testing::behaviour().loadError;
        std::weak_ptr<Impl> weak = impl_;
        ad.loadResult = detail::startOperation(error, error ? "no ad to show (scripted)" : "", [weak](int e) {
            if (auto impl = weak.lock()) {
                impl->loading = false;
                if (e == kAdMobErrorNone) impl->loaded = true;
            }
        });
    }
    return ad.loadResult;
}

Future<void> InterstitialAd::LoadAdLastResult() const {
    return impl_->loadResult;
}

Future<void> InterstitialAd::Show() {
    detail::record(kObject, impl_->instance, "Show", {});
    Impl& ad = *impl_;
    if (!ad.initialized) {
        ad.showResult = detail::completed(kAdMobErrorUninitialized, "the interstitial is not initialised");
    } else if (ad.used) {
        ad.showResult = detail::completed(kAdMobErrorAlreadyShown, "this interstitial has shown its ad");
    } else if (!ad.loaded) {
        ad.showResult = detail::completed(kAdMobErrorNotLoaded, "no ad loaded yet");
    } else {
        ad.used = true;
        ad.showing = true;
        ad.showResult = detail::completed();
    }
    return ad.showResult;
}

Future<void> InterstitialAd::ShowLastResult() const {
    return impl_->showResult;
}

InterstitialAd::PresentationState InterstitialAd::presentation_state() const {
    return impl_->showing ? kPresentationStateCoveringUI : kPresentationStateHidden;
}

engine::Rect testing::interstitialCloseBox() {
    std::vector<std::shared_ptr<InterstitialAd::Impl>> live;
    {
        std::lock_guard<std::mutex> lock(gLiveMutex);
        for (const auto& w : gLive) {
            if (auto p = w.lock()) live.push_back(std::move(p));
        }
    }
    for (auto it = live.rbegin(); it != live.rend(); ++it) {
        if ((*it)->onScreen()) return InterstitialAd::Impl::closeBox(services::detail::lastVisibleArea());
    }
    return {};
}

}  // namespace firebase::admob
