/*
 * Shows a placeholder interstitial over the game and holds its callers to the order of a real one:
 * Initialize has to finish before LoadAd, and a load before Show. A call out of order gets an
 * already completed future with an error. Impl is both the ad's state and its overlay: Show sets
 * `showing`, drawing and input go by it, and the close box or back clears it. Each object shows at
 * most one ad, and the frame count feeds a frequency cap that can refuse its first load.
 */
#include "firebase/admob/interstitial_ad.h"

#include <string>
#include <vector>

#include "ad_object.h"
#include "admob_internal.h"
#include "engine/director.h"
#include "overlay_registry.h"
#include "pixel_font.h"

namespace firebase::admob {
namespace {

constexpr const char* kObject = "InterstitialAd";
constexpr float kCloseSize = 72;
constexpr float kCloseMargin = 16;

uint64_t frameNow() {
    return engine::Director::getInstance()->getTotalFrames();
}

}  // namespace

// Main thread only, like the banner.
struct InterstitialAd::Impl : services::detail::Overlay, detail::AdObject {
    std::string adUnit;
    bool used = false;     // its one ad has been shown
    bool showing = false;  // on screen until the player closes it
    // The frequency cap held its first request back: as a network answers an app that asks
    // too often, none of its loads fills, so the screen under it is never covered late.
    bool heldBack = false;
    bool asked = false;  // its first load has been asked for
    Future<void> showResult;

    // While placeholders are hidden the ad draws nothing and lets touches and back through, even
    // though `showing` is set.
    bool onScreen() const { return showing && testing::placeholdersVisible(); }

    // Drawing, touch and the test hook share this box, so they cannot disagree. For an area from
    // 0,0 of 1280 by 720 its origin is 1280 - 16 - 72 = 1192 and 720 - 16 - 72 = 632.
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

    // True only when it closed the ad; a second press returns false.
    bool back() override {
        if (!onScreen()) return false;
        showing = false;
        return true;
    }

    // While it shows the ad takes every touch; only its close button closes it.
    bool touch(engine::Vec2 point, const engine::Rect& v) override {
        if (!onScreen()) return false;
        if (closeBox(v).containsPoint(point)) showing = false;
        return true;
    }
};

namespace {

detail::LiveAds<InterstitialAd::Impl> gLive;

}  // namespace

InterstitialAd::InterstitialAd() : impl_(std::make_shared<Impl>()) {
    gLive.enlist(impl_, kObject);
}

InterstitialAd::~InterstitialAd() {
    // Done here and not left to the end of Impl: another shared_ptr to it, such as one held by a
    // load, would otherwise leave the ad on screen without its owner.
    services::detail::removeOverlay(impl_.get());
}

Future<void> InterstitialAd::Initialize(AdParent parent, const char* ad_unit_id) {
    std::string unit = ad_unit_id ? ad_unit_id : "";
    detail::record(kObject, impl_->instance, "Initialize", "ad_unit=" + unit, {parent});
    // Once initialisation has started the first ad unit stays; a repeated call is recorded with
    // its own unit but does not change the one drawn.
    if (!impl_->initializeStarted) impl_->adUnit = unit;
    return detail::initializeAd(impl_, "interstitial");
}

Future<void> InterstitialAd::InitializeLastResult() const {
    return impl_->initializeResult;
}

Future<void> InterstitialAd::LoadAd(const AdRequest& request) {
    (void)request;
    detail::record(kObject, impl_->instance, "LoadAd", {});
    Impl& ad = *impl_;
    if (!ad.initialized) {
        ad.loadResult = detail::notInitialised("interstitial");
    } else if (ad.used) {
        // Tested before `loaded`, which Show does not clear: the other way round, a shown ad would
        // report a successful load.
        ad.loadResult = detail::completed(kAdMobErrorAlreadyShown, "this interstitial has shown its ad");
    } else if (ad.heldBack || (!ad.asked && !detail::interstitialMayFill(frameNow()))) {
        // The cap is asked only for the first load. If it refuses, later loads get no fill as
        // well, even once the cap would allow one, and a new object is needed; if it allows, later
        // loads skip it.
        ad.asked = ad.heldBack = true;
        ad.loadResult = detail::completed(kAdMobErrorNoFill, "no fill: the frequency cap holds ads back");
    } else if (ad.loaded) {
        // The ad is already there, so the call succeeds without starting another load.
        ad.loadResult = detail::completed();
    } else {
        ad.asked = true;
        detail::startLoading(impl_);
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
        ad.showResult = detail::notInitialised("interstitial");
    } else if (ad.used) {
        ad.showResult = detail::completed(kAdMobErrorAlreadyShown, "this interstitial has shown its ad");
    } else if (!ad.loaded) {
        ad.showResult = detail::completed(kAdMobErrorNotLoaded, "no ad loaded yet");
    } else {
        // Set as the ad goes up, so a second Show fails even while the first is still on screen.
        ad.used = true;
        ad.showing = true;
        // The cap counts the ad when it is shown, so one that is loaded but never shown adds no
        // impression here.
        detail::noteInterstitialImpression(frameNow());
        // Complete as soon as the ad is up, not when the player closes it; presentation_state()
        // tells when it has gone.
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
    // The snapshot holds shared_ptrs, so no ad in it can go during the search. It is searched from
    // the back, and the result is an empty rectangle when no ad is on screen.
    std::vector<std::shared_ptr<InterstitialAd::Impl>> live = gLive.snapshot();
    for (auto it = live.rbegin(); it != live.rend(); ++it) {
        if ((*it)->onScreen()) return InterstitialAd::Impl::closeBox(services::detail::lastVisibleArea());
    }
    return {};
}

}  // namespace firebase::admob
