#pragma once
// A full-screen ad. One object shows at most one ad: once loaded, the first Show() puts it on
// screen; every later Show() completes with kAdMobErrorAlreadyShown. On the desktop the ad is
// a test placeholder over the whole screen with a close "X" in its top-right corner that the
// player taps (services::handleServiceOverlayTouch).
//
// Show() before a load has completed fails with kAdMobErrorNotLoaded; LoadAd() while a load
// runs hands out the running load's future; LoadAd() once loaded completes at once.

#include <memory>

#include "firebase/admob/types.h"

namespace firebase::admob {

class InterstitialAd {
public:
    enum PresentationState {
        kPresentationStateHidden = 0,
        kPresentationStateCoveringUI = 1,  // on screen until the player closes it
    };

    InterstitialAd();
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    Future<void> Initialize(AdParent parent, const char* ad_unit_id);
    Future<void> InitializeLastResult() const;
    Future<void> LoadAd(const AdRequest& request);
    Future<void> LoadAdLastResult() const;
    Future<void> Show();
    Future<void> ShowLastResult() const;
    PresentationState presentation_state() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace firebase::admob
