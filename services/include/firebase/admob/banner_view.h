#pragma once
// A banner ad. Initialize, then LoadAd, complete asynchronously on the main thread; their
// last results can be polled every frame. On the desktop a shown, loaded banner draws a test
// placeholder ("TEST AD" in a framed box) through services::drawServiceOverlays.
//
// Show() before the load has finished makes the banner appear as soon as the load ends.
// LoadAd() while a load runs starts nothing new and hands out the running load's future.
// The object may be destroyed at any time; operations still running then complete as usual.

#include <memory>

#include "firebase/admob/types.h"

namespace firebase::admob {

class BannerView {
public:
    enum Position {
        kPositionTop = 0,  // centred along the top edge
        kPositionBottom = 1,
        kPositionTopLeft = 2,
        kPositionTopRight = 3,
        kPositionBottomLeft = 4,
        kPositionBottomRight = 5,
    };

    BannerView();
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    Future<void> Initialize(AdParent parent, const char* ad_unit_id, AdSize size);
    Future<void> InitializeLastResult() const;
    Future<void> LoadAd(const AdRequest& request);
    Future<void> LoadAdLastResult() const;
    Future<void> Show();
    Future<void> ShowLastResult() const;
    Future<void> Hide();
    Future<void> HideLastResult() const;
    Future<void> MoveTo(Position position);
    // The position by its number (0 top ... 5 bottom right); other numbers mean top.
    Future<void> MoveTo(int position);
    Future<void> MoveToLastResult() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace firebase::admob
