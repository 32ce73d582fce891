#pragma once
// A run file: one run of the game that proves itself. It holds what a replay needs to play the
// run again (the rules it was played under, the seed, the first scene, who played it and every
// input event by frame) and what the replay must meet (the scene's state digest every
// kDigestEvery frames and the summary the run claims). docs/run-file.md gives the bytes.
//
// Reading is strict: every number and count has a limit, and a file that breaks one, ends
// early, has bytes left over or a wrong checksum is refused with RunFileError naming why.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input_script.h"

namespace runs {

// The layout of the bytes; a reader reads only its own.
inline constexpr uint32_t kFormatVersion = 2;
// The game's rules, maps and numbers: bumped by every change to what a run does. A file of
// another rules version is refused, since it would not play the same. The golden run test
// holds the digest of the assets that bear on play and of the golden run's frames against
// this number, so a change that moves them without bumping it fails.
inline constexpr uint32_t kRulesVersion = 4;

// The scene's state digest is taken every this many frames (one second of play), and at the
// run's last frame: a drifting replay is named within a second of where it went wrong, and an
// hour costs 3,600 digests. Each keeps the low 32 bits of the 64-bit digest (4 bytes, 14 KB an
// hour): a replay that drifts stays off, so the next digests catch what one might miss.
inline constexpr uint32_t kDigestEvery = 60;

// Limits of what a file may hold; a file beyond one is refused.
inline constexpr size_t kMaxRunFileBytes = size_t{1} << 20;         // 1 MB; an hour is some 40 KB
inline constexpr uint64_t kMaxFrames = uint64_t{60} * 60 * 60 * 4;  // four hours of play
inline constexpr size_t kMaxEvents = 600000;
inline constexpr size_t kMaxSceneName = 32;
inline constexpr int kMaxTouchId = 65535;
inline constexpr int32_t kMaxPosition = 1 << 24;   // in 1/100 design units, either sign
inline constexpr int kMaxKeyCode = 1 << 20;        // either sign
inline constexpr uint32_t kMaxScreenSide = 16384;  // pixels

// The run's result, as the --summary line tells it.
struct Summary {
    uint64_t frames = 0;  // frames run, the first scene's frame 1 onwards
    std::string scene;    // the scene running at the end ("Gameplay", "ResultScreen", ...)
    int32_t miles = 0;
    int32_t gifts = 0;    // berries
    int32_t rabbits = 0;  // rabbits stomped
    bool operator==(const Summary&) const = default;
};

inline constexpr uint8_t kLearnedRun = 1, kLearnedJump = 2, kLearnedDuck = 4;
inline constexpr uint8_t kAllLearned = kLearnedRun | kLearnedJump | kLearnedDuck;

// What the data folder held when the run began: the game shows the best and counts berries and
// rabbits on from the totals, and the sound switch shows on the home menu, so a replay starts
// from the same.
struct StoredTotals {
    int32_t best = 0;
    int32_t gifts = 0;
    int32_t rabbits = 0;
    bool sound = false;
    // The moves the player has learned (kLearnedRun | kLearnedJump | kLearnedDuck): a learned
    // move's hint never shows, so a run of a player who knows them plays without the hints.
    uint8_t learned = 0;
    bool operator==(const StoredTotals&) const = default;
};

struct RunFile {
    uint32_t formatVersion = kFormatVersion;
    uint32_t rulesVersion = kRulesVersion;
    uint64_t seed = 1;
    std::string firstScene;  // as --start takes it (splash, home, runner, result); empty: the launch's
    // The bot played from frame 1 (--autoplay); `takeoverFrame` is the frame whose events were
    // the player's first (0: the bot played the whole run). Without the bot the player played
    // all of it and takeoverFrame is 0.
    bool botPlayed = false;
    uint64_t takeoverFrame = 0;
    // The advertising placeholders were shown (they take taps); not with --no-ads.
    bool adsShown = true;
    // The screen in pixels: the world goes on into the margins of a screen of another shape.
    uint32_t screenWidth = 1280, screenHeight = 720;
    StoredTotals start;
    Summary claimed;
    // Every input event the game got, by frame, the bot's touches as well as the player's (so a
    // replay needs no bot). Sorted by frame, each frame in 1..claimed.frames; positions in
    // design units, to 1/100.
    std::vector<engine::ScriptedInput> events;
    // digests[i] is the low 32 bits of the state digest (runs/run_digest.h) after frame
    // (i + 1) * kDigestEvery; the last one is that of the run's last frame when claimed.frames
    // is not a multiple of kDigestEvery.
    std::vector<uint32_t> digests;

    bool operator==(const RunFile&) const;
};

// The frame whose state digests[i] holds.
uint64_t digestFrame(const RunFile& run, size_t i);
// How many digests a run of `frames` frames has.
size_t digestCount(uint64_t frames);

class RunFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws RunFileError with the reason (what()) when the bytes are not a run file this build
// reads: another format, too big, cut short, a number beyond its limit, a bad checksum. A file
// of another rules version reads (so its header can be told), and verifying refuses it.
RunFile readRunFile(std::string_view bytes);
// The file's bytes. The run must keep the limits above (a programmer error otherwise:
// RunFileError).
std::string writeRunFile(const RunFile& run);

// Reads the file at `path` (at most kMaxRunFileBytes); RunFileError naming the file when it
// cannot be read or does not read.
RunFile loadRunFile(const std::string& path);
// Writes `run` to `path` atomically (a temporary beside it, flushed, then renamed over it);
// throws std::runtime_error naming the file when it cannot.
void saveRunFile(const std::string& path, const RunFile& run);

}  // namespace runs
