#include "firebase/admob/banner_view.h"

#include <mutex>
#include <vector>

#include "admob_internal.h"
#include "overlay_registry.h"
#include "pixel_font.h"

namespace firebase::admob {
namespace {

constexpr const char* kObject = "BannerView";
// A banner of no size still shows as the standard one.
constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 50;

}  // namespace

// Everything here is touched on the main thread only: the game's calls, the completions
// (scheduler tasks), drawing and touches.
struct BannerView::Impl : services::detail::Overlay {
    int instance = 0;
    AdSize size;
    Position position = kPositionTop;
    bool initializeStarted = false;
    bool initialized = false;  // Initialize completed without error
    bool loading = false;
    bool loaded = false;
    bool shown = false;  // between Show() and Hide()
    Future<void> initializeResult, loadResult, showResult, hideResult, moveResult;

    bool onScreen() const { return initialized && loaded && shown && testing::placeholdersVisible(); }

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

std::mutex gLiveMutex;
std::vector<std::weak_ptr<BannerView::Impl>> gLive;

}  // namespace

BannerView::BannerView() : impl_(std::make_shared<Impl>()) {
    impl_->instance = detail::nextInstance(kObject);
    services::detail::addOverlay(impl_);
    std::lock_guard<std::mutex> lock(gLiveMutex);
    std::erase_if(gLive, [](const auto& w) { return w.expired(); });
    gLive.push_back(impl_);
}

BannerView::~BannerView() {
    services::detail::removeOverlay(impl_.get());
}

Future<void> BannerView::Initialize(AdParent parent, const char* ad_unit_id, AdSize size) {
    detail::record(kObject, impl_->instance, "Initialize",
                   "ad_unit=" + std::string(ad_unit_id ? ad_unit_id : "") + " size=" + std::to_string(size.width) +
                       "x" + std::to_string(size.height) + " type=" + std::to_string(size.ad_size_type),
                   {parent});
    if (impl_->initializeStarted) {
        // The first initialisation stays the banner's last result's source of truth.
        return detail::completed(kAdMobErrorAlreadyInitialized, "the banner is initialised already");
    }
    impl_->initializeStarted = true;
    impl_->size = size;
    int error = testing::behaviour().initializeError;
    std::weak_ptr<Impl> weak = impl_;
    impl_->initializeResult =
        detail::startOperation(error, error ? "initialisation failed (scripted)" : "", [weak](int e) {
            if (auto impl = weak.lock()) impl->initialized = (e == kAdMobErrorNone);
        });
    return impl_->initializeResult;
}

Future<void> BannerView::InitializeLastResult() const {
    return impl_->initializeResult;
}

Future<void> BannerView::LoadAd(const AdRequest& request) {
    (void)request;
    detail::record(kObject, impl_->instance, "LoadAd", {});
    if (!impl_->initialized) {
        impl_->loadResult = detail::completed(kAdMobErrorUninitialized, "the banner is not initialised");
        return impl_->loadResult;
    }
    if (impl_->loading) return impl_->loadResult;
    impl_->loading = true;
    int error = testing::behaviour().loadError;
    std::weak_ptr<Impl> weak = impl_;
    impl_->loadResult = detail::startOperation(error, error ? "no ad to show (scripted)" : "", [weak](int e) {
        if (auto impl = weak.lock()) {
            impl->loading = false;
            if (e == kAdMobErrorNone) impl->loaded = true;
        }
    });
    return impl_->loadResult;
}

Future<void> BannerView::LoadAdLastResult() const {
    return impl_->loadResult;
}

Future<void> BannerView::Show() {
    detail::record(kObject, impl_->instance, "Show", {});
    if (!impl_->initialized) {
        impl_->showResult = detail::completed(kAdMobErrorUninitialized, "the banner is not initialised");
    } else {
        impl_->shown = true;
        impl_->showResult = detail::completed();
    }
    return impl_->showResult;
}

Future<void> BannerView::ShowLastResult() const {
    return impl_->showResult;
}

Future<void> BannerView::Hide() {
    detail::record(kObject, impl_->instance, "Hide", {});
    if (!impl_->initialized) {
        impl_->hideResult = detail::completed(kAdMobErrorUninitialized, "the banner is not initialised");
    } else {
        impl_->shown = false;
        impl_->hideResult = detail::completed();
    }
    return impl_->hideResult;
}

Future<void> BannerView::HideLastResult() const {
    return impl_->hideResult;
}

Future<void> BannerView::MoveTo(Position position) {
    detail::record(kObject, impl_->instance, "MoveTo", "position=" + std::to_string(position));
    if (!impl_->initialized) {
        impl_->moveResult = detail::completed(kAdMobErrorUninitialized, "the banner is not initialised");
    } else {
        impl_->position = position;
        impl_->moveResult = detail::completed();
    }
    return impl_->moveResult;
}

Future<void> BannerView::MoveTo(int position) {
    bool known = position >= kPositionTop && position <= kPositionBottomRight;
    return MoveTo(known ? static_cast<Position>(position) : kPositionTop);
}

Future<void> BannerView::MoveToLastResult() const {
    return impl_->moveResult;
}

engine::Rect testing::bannerBox() {
    std::vector<std::shared_ptr<BannerView::Impl>> live;
    {
        std::lock_guard<std::mutex> lock(gLiveMutex);
        for (const auto& w : gLive) {
            if (auto p = w.lock()) live.push_back(std::move(p));
        }
    }
    engine::Rect visible = services::detail::lastVisibleArea();
    for (auto it = live.rbegin(); it != live.rend(); ++it) {
        if ((*it)->onScreen()) return (*it)->box(visible);
    }
    return {};
}

}  // namespace firebase::admob
