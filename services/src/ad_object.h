#pragma once
// What a banner and an interstitial share: an instance number, one initialisation, one ad
// loading at a time, the futures of both for the *LastResult calls, and the list of live
// objects that the testing queries look through. Main thread only, but for the live list.

#include <memory>
#include <mutex>
#include <vector>

#include "admob_internal.h"
#include "firebase/future.h"
#include "overlay_registry.h"

namespace firebase::admob::detail {

struct AdObject {
    int instance = 0;
    bool initializeStarted = false;
    bool initialized = false;  // Initialize completed without error
    bool loading = false;
    bool loaded = false;
    Future<void> initializeResult, loadResult;
};

// Initialize's result: the first call starts the initialisation (its outcome as the
// testing behaviour says); later ones fail as initialised already. `what` names the object
// in messages ("banner").
Future<void> initializeAd(const std::shared_ptr<AdObject>& ad, const char* what);
// Starts loading an ad unless one is loading already; the load's future, also kept as the
// last load result.
Future<void> startLoading(const std::shared_ptr<AdObject>& ad);
// The result of a call that needs an initialised object.
Future<void> notInitialised(const char* what);

// The live objects of one kind (an AdObject that is an overlay), oldest first.
template <class T>
class LiveAds {
public:
    // Numbers a new object of the kind `object` names, and lists it here and among the
    // overlays (which it leaves when it dies).
    void enlist(const std::shared_ptr<T>& ad, const char* object) {
        ad->instance = nextInstance(object);
        services::detail::addOverlay(ad);
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(live_, [](const auto& w) { return w.expired(); });
        live_.push_back(ad);
    }
    std::vector<std::shared_ptr<T>> snapshot() {
        std::vector<std::shared_ptr<T>> list;
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& w : live_)
            if (auto p = w.lock()) list.push_back(std::move(p));
        return list;
    }

private:
    std::mutex mutex_;
    std::vector<std::weak_ptr<T>> live_;
};

}  // namespace firebase::admob::detail
