#pragma once
// What the advertising calls share: the ad parent, sizes, requests, error codes and the
// start-up of the service.

#include <jni.h>

#include "firebase/app.h"
#include "firebase/future.h"

namespace firebase::admob {

// The object an ad is shown over: the activity (services::JniHelper::getActivity()).
using AdParent = jobject;

enum AdSizeType {
    kAdSizeStandard = 0,
};

// A banner's size in density-independent pixels; the desktop draws one dp as one design unit.
struct AdSize {
    AdSizeType ad_size_type = kAdSizeStandard;
    int width = 0;
    int height = 0;
};

// Targeting of an ad request; the game sends empty ones and the stand-in looks at nothing.
struct AdRequest {};

// error() of a completed advertising future.
enum AdMobError {
    kAdMobErrorNone = 0,
    kAdMobErrorUninitialized = 1,       // the ad object's Initialize has not completed
    kAdMobErrorAlreadyInitialized = 2,  // Initialize called a second time
    kAdMobErrorNotLoaded = 3,           // Show() before a load completed
    kAdMobErrorAlreadyShown = 4,        // an interstitial object shows one ad only
    kAdMobErrorNoFill = 5,              // the scripted failure of a load (testing::Behaviour)
    kAdMobErrorInternal = 6,            // the scripted failure of an Initialize
};

// Starts the advertising service. Completes asynchronously (testing::Behaviour::completionFrames).
Future<void> Initialize(const App& app, const char* admob_app_id);
Future<void> Initialize(const App& app);

}  // namespace firebase::admob
