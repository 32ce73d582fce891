#pragma once
// What the advertising sources share: the call record, the behaviour settings and the
// asynchronous completion of operations on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "firebase/admob/banner_view.h"
#include "firebase/admob/interstitial_ad.h"
#include "firebase/admob/testing.h"
#include "firebase/future.h"

namespace firebase::admob::detail {

void record(const char* object, int instance, const char* method, std::string args,
            std::vector<const void*> handles = {});
// 1, 2, ... per class of object since the last reset.
int nextInstance(const char* object);

// A future that completes, with `error`, after testing::Behaviour::completionFrames frames
// on the main thread; `onComplete` runs there just before the future turns complete (so no
// poller sees the future complete while the object's state is not), with the error.
Future<void> startOperation(int error, std::string message, std::function<void(int)> onComplete = {});
// The interstitial's frequency cap (testing::Behaviour): whether an ad may fill now, and the
// impression that starts the next spacing. Frames are the director's.
bool interstitialMayFill(uint64_t frame);
void noteInterstitialImpression(uint64_t frame);

// A future that is complete already.
Future<void> completed(int error = kAdMobErrorNone, std::string message = {});

}  // namespace firebase::admob::detail
