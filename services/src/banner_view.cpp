/*
 * Implements the banner as a placeholder box drawn over the game, with no real advertisement
 * behind it. Each public call is first recorded, then changes the shared Impl, and leaves its
 * future where the matching LastResult call finds it. The overlay code draws the Impl and offers
 * it touches, and a single test, onScreen(), decides for drawing, touches and the testing query
 * whether the banner is there. A banner has to be initialised before it accepts loading, showing,
 * hiding or moving.
 */
#include "firebase/admob/banner_view.h"

#include <vector>

#include "ad_object.h"
#include "admob_internal.h"
#include "overlay_registry.h"
#include "pixel_font.h"

namespace firebase::admob {
namespace {

// Names the class both in the call record and in the instance numbering, so queries on the record
// must use the same string.
constexpr const char* kObject = "BannerView";
// A banner of no size still shows as the standard one.
constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 50;

}  // namespace

// Everything here is touched on the main thread only: the game's calls, the completions
// (scheduler tasks), drawing and touches.
struct BannerView::Impl : services::detail::Overlay, detail::AdObject {
    AdSize size;
    Position position = kPositionTop;
    bool shown = false;  // between Show() and Hide()
    Future<void> showResult, hideResult, moveResult;

    // Show() may come before the ad has loaded: the flag is remembered and the banner appears once
    // loading completes.
    bool onScreen() const { return initialized && loaded && shown && testing::placeholdersVisible(); }

    // Show and Hide: only an initialised banner changes.
    Future<void> setShown(bool on) {
        // The refusal leaves the flag alone, so a Show() made too early has no effect after
        // initialisation and must be repeated.
        if (!initialized) return detail::notInitialised("banner");
        shown = on;
        return detail::completed();
    }

    // The y axis points up, so the top row starts at the maximum y less the height. In a visible
    // area of 480 by 800 at the origin, a 320 by 50 banner at the top gets x = 240 - 160 = 80 and
    // y = 750. Width and height fall back separately: a size of 0 by 90 gives 320 by 90.
    engine::Rect box(const engine::Rect& v) const {
        float w = static_cast<float>(size.width > 0 ? size.width : kDefaultWidth);
        float h = static_cast<float>(size.height > 0 ? size.height : kDefaultHeight);
        float left = v.getMinX(), centre = v.getMidX() - w / 2, right = v.getMaxX() - w;
        float top = v.getMaxY() - h, bottom = v.getMinY();
        switch (position) {
            case kPositionBottom:
                return {centre, bottom, w, h};
            case kPositionTopLeft:
                return {left, top, w, h};
            case kPositionTopRight:
                return {right, top, w, h};
            case kPositionBottomLeft:
                return {left, bottom, w, h};
            case kPositionBottomRight:
                return {right, bottom, w, h};
            case kPositionTop:
                break;
        }
        // Serves the top position and also any value that is not an enumerator.
        return {centre, top, w, h};
    }

    int layer() const override { return services::detail::kLayerBanner; }

    void draw(engine::Canvas& canvas, const engine::Rect& visible) override {
        if (!onScreen()) return;
        using namespace services::detail;
        engine::Rect r = box(visible);
        fillRect(canvas, r, {250, 250, 235, 255});
        strokeRect(canvas, r, 2, {40, 110, 200, 255});
        std::string label = "TEST AD " + std::to_string(static_cast<int>(r.size.width)) + "x" +
                            std::to_string(static_cast<int>(r.size.height));
        // The largest font pixel that fits the box, at most 3 units.
        float pixel = 3;
        // Tries 3, 2 and then 1, keeping 8 units free across and 6 down. At 1 it stops, even if
        // the label is still too large.
        while (pixel > 1 && (textWidth(label, pixel) > r.size.width - 8 || kGlyphHeight * pixel > r.size.height - 6))
            pixel -= 1;
        drawTextCentred(canvas, label, {r.getMidX(), r.getMidY()}, pixel, {40, 110, 200, 255});
    }

    // A tap on a banner opens the ad on a phone; here it only keeps the touch from the game.
    bool touch(engine::Vec2 point, const engine::Rect& visible) override {
        return onScreen() && box(visible).containsPoint(point);
    }
};

namespace {

// Holds weak references, so being listed here does not keep a banner alive.
detail::LiveAds<BannerView::Impl> gLive;

}  // namespace

BannerView::BannerView() : impl_(std::make_shared<Impl>()) {
    gLive.enlist(impl_, kObject);
}

BannerView::~BannerView() {
    // Removed by hand because a snapshot of the live list can keep the Impl alive a little longer
    // than its view.
    services::detail::removeOverlay(impl_.get());
}

Future<void> BannerView::Initialize(AdParent parent, const char* ad_unit_id, AdSize size) {
    detail::record(kObject, impl_->instance, "Initialize",
                   "ad_unit=" + std::string(ad_unit_id ? ad_unit_id : "") + " size=" + std::to_string(size.width) +
                       "x" + std::to_string(size.height) + " type=" + std::to_string(size.ad_size_type),
                   {parent});
    // Must come before initializeAd(), which marks the initialisation as started. A repeated call
    // fails and so must not resize the banner.
    if (!impl_->initializeStarted) impl_->size = size;
    return detail::initializeAd(impl_, "banner");
}

Future<void> BannerView::InitializeLastResult() const {
    return impl_->initializeResult;
}

Future<void> BannerView::LoadAd(const AdRequest& request) {
    (void)request;
    detail::record(kObject, impl_->instance, "LoadAd", {});
    // The refusal also becomes the last load result, replacing that of an earlier attempt.
    if (!impl_->initialized) return impl_->loadResult = detail::notInitialised("banner");
    return detail::startLoading(impl_);
}

Future<void> BannerView::LoadAdLastResult() const {
    return impl_->loadResult;
}

Future<void> BannerView::Show() {
    detail::record(kObject, impl_->instance, "Show", {});
    return impl_->showResult = impl_->setShown(true);
}

Future<void> BannerView::ShowLastResult() const {
    return impl_->showResult;
}

Future<void> BannerView::Hide() {
    detail::record(kObject, impl_->instance, "Hide", {});
    return impl_->hideResult = impl_->setShown(false);
}

Future<void> BannerView::HideLastResult() const {
    return impl_->hideResult;
}

Future<void> BannerView::MoveTo(Position position) {
    // Recorded ahead of the check, so refused moves appear in the record too.
    detail::record(kObject, impl_->instance, "MoveTo", "position=" + std::to_string(position));
    if (!impl_->initialized) {
        impl_->moveResult = detail::notInitialised("banner");
    } else {
        impl_->position = position;
        impl_->moveResult = detail::completed();
    }
    return impl_->moveResult;
}

Future<void> BannerView::MoveTo(int position) {
    // The range test relies on kPositionTop being the lowest enumerator and kPositionBottomRight
    // the highest. Any other number moves the banner to the top and is recorded as kPositionTop.
    bool known = position >= kPositionTop && position <= kPositionBottomRight;
    return MoveTo(known ? static_cast<Position>(position) : kPositionTop);
}

Future<void> BannerView::MoveToLastResult() const {
    return impl_->moveResult;
}

engine::Rect testing::bannerBox() {
    std::vector<std::shared_ptr<BannerView::Impl>> live = gLive.snapshot();
    engine::Rect visible = services::detail::lastVisibleArea();
    // Walks from the newest banner to the oldest and returns the first one on screen, or an empty
    // rectangle if there is none.
    for (auto it = live.rbegin(); it != live.rend(); ++it) {
        if ((*it)->onScreen()) return (*it)->box(visible);
    }
    return {};
}

}  // namespace firebase::admob
