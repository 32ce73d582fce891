#pragma once
// What the services show above the game: the advertising placeholders (banner, interstitial)
// and the local Play Games screens (achievements, leaderboard, the "signed in as" notice).
// The renderer calls drawServiceOverlays after the running scene every drawn frame; the
// director offers every touch-down to handleServiceOverlayTouch before a scene gets it (its
// touch filter, put in as the program starts). Both run on the main thread.

#include <functional>
#include <string>

#include "engine/canvas.h"
#include "engine/types.h"

namespace services {

// Draws every overlay that shows, lowest first: banner, interstitial, Play Games screens,
// notices. Layout follows canvas.visibleArea().
void drawServiceOverlays(engine::Canvas& canvas);

// A touch-down at a point in design units. Returns true when an overlay took it (the scene
// must not get this touch, nor its move/up): a close button, anything on a full-screen
// overlay, or a tap on a banner.
bool handleServiceOverlayTouch(engine::Vec2 designPoint);

// A released key (engine key code). The back key closes the overlay on top that covers the
// screen (an interstitial, a Play Games screen) and returns true: the scene must not get it,
// as a phone's back key closes what lies over the game first. Other keys: false.
bool handleServiceOverlayKey(int keyCode);

// Whether any overlay covers the whole screen now (an interstitial or a Play Games screen).
bool serviceOverlayCoversScreen();

// A one-line message near the bottom of the screen, above everything, for three seconds of
// game time: from the frame whose queued tasks take it (the frame it is asked for, when asked
// on the main thread before that frame's tasks run) for 180 frames run, drawn or not; a new
// one replaces the one showing. The desktop's answer where a phone would hand over to another
// app or to the service's own popups. Thread-safe. The text is drawn in capitals. It tells of
// the game's screen: while an overlay covers that (an interstitial, a Play Games screen) it is
// not drawn, and shows again when that closes within its three seconds.
void showNotice(const std::string& text);
// The notice showing now; empty when none (or while an overlay covers the screen). Main thread.
std::string currentNotice();

// A notice that stays as long as it has something to say: `source` is asked for its text in
// every drawn frame (main thread) and its text, when not empty, is drawn at the top of the
// screen above everything. For what the player must not miss (progress that is not saved).
// Replaces the source before; an empty function shows nothing.
void setStandingNotice(std::function<std::string()> source);
// The standing notice's text now; empty when none. Main thread.
std::string currentStandingNotice();

}  // namespace services
