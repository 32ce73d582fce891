#pragma once
// The runner's animations and its bridge in numbers: the sheet frames each animated thing goes
// through, and how the bridge's stick grows while its button is held. The game builds from
// them, and the player bot, which never links the game, reads them to tell the things on the
// screen apart and to time its holds of the bridge button; so this header includes nothing.

namespace runner {

// Sheet frames, named "N.png", first to last.
struct FrameRange {
    int first, last;
    constexpr bool holds(int n) const { return n >= first && n <= last; }
};
inline constexpr FrameRange kWalkFrames{1, 6};  // the hero's walk, in walk.plist
inline constexpr FrameRange kFireFrames{21, 29};
inline constexpr FrameRange kBirdFrames{31, 35};
inline constexpr FrameRange kRabbitFrames{41, 46};

// The bridge's stick: its vertical scale starts at 1 and grows by kStickGrowth in each frame
// the button is held (single precision on purpose), to kStickMaxScale; its length is the scale
// times the picture's height.
inline constexpr float kStickGrowth = 0.2f;
inline constexpr float kStickMaxScale = 28;
inline constexpr float kStickUnitsPerScale = 30;

// One frame's growth of a held stick's scale; false, and the scale as it was, once it is at
// the largest.
constexpr bool grow_stick(float& scale) {
    if (scale >= kStickMaxScale) return false;
    scale += kStickGrowth;
    return true;
}

constexpr int stick_length_at(float scale) {
    return static_cast<int>(scale * kStickUnitsPerScale);
}

}  // namespace runner
