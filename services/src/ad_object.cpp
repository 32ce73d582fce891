/*
 * Initialisation and loading shared by the ad objects: each marks the AdObject as busy or started,
 * takes its scripted error from testing::behaviour(), and leaves the outcome flags to a completion
 * callback.
 */
#include "ad_object.h"

#include <string>

#include "admob_internal.h"

namespace firebase::admob::detail {

Future<void> initializeAd(const std::shared_ptr<AdObject>& ad, const char* what) {
    if (ad->initializeStarted) {
        // The first initialisation stays the object's last result's source of truth.
        return completed(kAdMobErrorAlreadyInitialized, std::string("the ") + what + " is initialised already");
    }
    // Not cleared on failure, so a second call gets kAdMobErrorAlreadyInitialized even then.
    ad->initializeStarted = true;
    int error = testing::behaviour().initializeError;
    // Weak, so a pending operation does not keep the ad alive; once it is gone the callback does
    // nothing.
    std::weak_ptr<AdObject> weak = ad;
    ad->initializeResult = startOperation(error, error ? "initialisation failed (scripted)" : "", [weak](int e) {
        if (auto live = weak.lock()) live->initialized = (e == kAdMobErrorNone);
    });
    return ad->initializeResult;
}

Future<void> startLoading(const std::shared_ptr<AdObject>& ad) {
    if (ad->loading) return ad->loadResult;
    // Must precede startOperation: with completionFrames 0 the callback clears it within that
    // call, and setting it afterwards would leave it stuck at true.
    ad->loading = true;
    int error = testing::behaviour().loadError;
    std::weak_ptr<AdObject> weak = ad;
    ad->loadResult = startOperation(error, error ? "no ad to show (scripted)" : "", [weak](int e) {
        if (auto live = weak.lock()) {
            live->loading = false;
            if (e == kAdMobErrorNone) live->loaded = true;
        }
    });
    return ad->loadResult;
}

Future<void> notInitialised(const char* what) {
    return completed(kAdMobErrorUninitialized, std::string("the ") + what + " is not initialised");
}

}  // namespace firebase::admob::detail
