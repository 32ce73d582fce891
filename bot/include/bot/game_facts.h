#pragma once
// What the bot knows of the game, in one place: the pictures it tells things apart by (the
// game's tests hold them against what the game shows), and from the game's own numbers
// (RunnerFacts.h) the sheet frames of the animated obstacles and of the hero's walk and how
// long a held bridge button grows the stick.

#include "RunnerFacts.h"

namespace bot::facts {

// Buttons, by their picture.
inline constexpr const char* kJumpButton = "jump.png";
inline constexpr const char* kDuckButton = "down.png";
inline constexpr const char* kBridgeButton = "bridge.png";
inline constexpr const char* kReplayButton = "replay.png";
inline constexpr const char* kPlayAgainButton = "refresh.png";  // the result screen's
inline constexpr const char* kPlayButton = "play.png";          // the home menu's

// The runner's other pictures.
inline constexpr const char* kPedal = "forward.png";
inline constexpr const char* kStartOverlay = "blacklayer.png";  // shown until the first tap
inline constexpr const char* kWater = "water.png";              // between two chunk maps
inline constexpr const char* kSpikes = "spikes.png";
inline constexpr const char* kStick = "line.png";       // the bridge's stick
inline constexpr const char* kBurntStick = "rope.png";  // the stick once a fire stick burns it

// The hero's pictures: standing or running, ducking, in the air, the intro's frames (in their
// folder) and the farewell's (in theirs); the walk's sheet frames are runner::kWalkFrames.
inline constexpr const char* kHero = "hero.png";
inline constexpr const char* kHeroDucking = "hero_down.png";
inline constexpr const char* kHeroJumping = "JumpFrame.png";
inline constexpr const char* kHeroIntroFolder = "taptotouch/";
inline constexpr const char* kHeroDeathFolder = "death/";

// The stick's length after the button is held for `frames` frames, as the game counts it.
int stickLength(int frames);
// The fewest frames of holding that grow a stick at least `length` long (or as long as it
// grows).
int holdFramesFor(float length);

}  // namespace bot::facts
