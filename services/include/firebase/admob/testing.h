#pragma once
// Test and desktop hooks of the advertising stand-in: what every ad call was, how the
// asynchronous operations behave, and whether the placeholders show (--no-ads hides them).
// All of it is thread-safe.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/types.h"
#include "services/deployment.h"

namespace firebase::admob::testing {

// One call of the advertising API, in the order made.
struct Call {
    std::string object;  // "App", "admob", "BannerView" or "InterstitialAd"
    int instance = 0;    // 1 for the first object of its class since reset(); 0 for free functions
    std::string method;  // "Create", "Initialize", "LoadAd", "Show", "Hide", "MoveTo"
    // The arguments as text: "ad_unit=ID size=320x40 type=0" (banner Initialize),
    // "ad_unit=ID" (interstitial Initialize), "app_id=ID" or "" (admob Initialize),
    // "position=0" (MoveTo); empty for none.
    std::string args;
    // The pointers passed (ad parent; JNI environment and activity for App.Create), unchanged.
    std::vector<const void*> handles;
};

// The newest calls kept, oldest first: at most kKeptCalls, older ones are dropped (a
// screen that calls every frame would otherwise grow the record without end).
inline constexpr size_t kKeptCalls = 1024;
std::vector<Call> calls();
// Calls of `method` on `object` (every instance), all of them since the last clear, kept
// or dropped.
size_t count(const std::string& object, const std::string& method);
void clearCalls();

struct Behaviour {
    // Frames until an Initialize or LoadAd completes: 1 completes it in step 4 of the next
    // frame, n in step 4 of the n-th frame from now; 0 completes it within the call; a
    // negative number never completes it.
    int completionFrames = 1;
    // error() of every Initialize of a banner or interstitial (0: success,
    // else typically kAdMobErrorInternal).
    int initializeError = 0;
    // error() of every LoadAd (0: success, else typically kAdMobErrorNoFill).
    int loadError = 0;
    // firebase::App::Create returns null.
    bool appCreateFails = false;
    // The interstitial's frequency cap in frames of the director (60 a second): an
    // interstitial's first LoadAd fills only from frame firstAdAfterFrames on and
    // adSpacingFrames after the last impression; one held back stays unfilled (kAdMobErrorNoFill
    // for that object's every load). 0 and 0: no cap.
    int firstAdAfterFrames = services::INTERSTITIAL_FIRST_AFTER_SECONDS * 60;
    int adSpacingFrames = services::INTERSTITIAL_SPACING_SECONDS * 60;
};
// The cap off, for tests that want every interstitial to fill.
inline Behaviour uncapped() {
    Behaviour b;
    b.firstAdAfterFrames = 0;
    b.adSpacingFrames = 0;
    return b;
}
void setBehaviour(const Behaviour& behaviour);
Behaviour behaviour();

// Whether the desktop placeholders are drawn and take touches (default true). Calls are
// recorded and ads change state either way.
void setPlaceholdersVisible(bool visible);
bool placeholdersVisible();

// Where shown ads are, in design units, as last laid out by services::drawServiceOverlays
// (before any drawing: for the full 1280 x 720 design area). Empty rectangles when none shows.
engine::Rect bannerBox();
engine::Rect interstitialCloseBox();

// Calls, behaviour, visibility, instance numbers and the last impression back to their start. Ad objects that
// exist stay as they are.
void reset();

}  // namespace firebase::admob::testing
