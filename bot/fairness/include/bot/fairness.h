#pragma once
// How fair a level chunk is: the bot plays the chunk from its start to the water, then, for
// every obstacle it acted on, plays it again with that one action moved frame by frame
// earlier and later (for a bridge: the button held shorter and longer) until the hero no
// longer gets through. The number of frames that work is the obstacle's window: the slack a
// player has there. A window under kMinWindow frames (a bridge's holding range under
// kMinBridgeWindow) makes the chunk unfair.
//
// The game itself is the judge: a run fails at an obstacle when the runner's game is over
// before the world has scrolled the obstacle behind the hero.

#include <cstdint>
#include <string>
#include <vector>

#include "bot/player_bot.h"

namespace bot {

inline constexpr int kMinWindow = 6;         // frames (100 ms)
inline constexpr int kMinBridgeWindow = 20;  // frames of holding the bridge button
inline constexpr int kMaxShift = 40;         // frames tried each way
// A chunk that opens a run (1 to 3) is a new player's first minute: its first obstacles each
// leave at least this much.
inline constexpr int kOpeningObstacles = 3;
inline constexpr int kOpeningWindow = 12;  // frames (200 ms)

// Sets the engine up afresh (director, assets folder, stored settings' folder, seed) with a
// new runner scene running before its first frame.
void startRunner(const std::string& assetsDir, const std::string& dataDir, uint64_t seed);

struct ChunkFolders {
    std::string assets, data;
};
// Under `workDir` (made anew): an assets folder of links to `assetsDir` with the map
// `mapFile` in place of the four chunks, so every chunk of a run is that map, and an empty
// data folder. Maps are cached by path: use a work folder per map.
ChunkFolders prepareChunkFolders(const std::string& assetsDir, const std::string& mapFile, const std::string& workDir);

// One fresh run of the runner scene, headless, played by the bot: the engine's director,
// assets, stored settings and seed are set up anew; when the run ends the engine is reset and
// the settings it stored are on disk.
class BotRun {
public:
    BotRun(const std::string& assetsDir, const std::string& dataDir, uint64_t seed, BotOptions options = {});
    ~BotRun();
    BotRun(const BotRun&) = delete;
    BotRun& operator=(const BotRun&) = delete;

    // Runs one frame with the bot's touches; false when the director has ended.
    bool frame();
    PlayerBot& bot() { return bot_; }
    // The runner's game is over (or the runner's scene has gone).
    bool over() const;
    // The hero has reached the water after the first chunk.
    bool reachedWater() const;
    uint64_t frames() const { return frames_; }

private:
    PlayerBot bot_;
    engine::FrameLoop loop_;
    uint64_t frames_ = 0;
};

struct ObstacleWindow {
    Action action;
    int earliest = 0, latest = 0;                  // shifts that still get through
    bool cappedEarly = false, cappedLate = false;  // still getting through at kMaxShift
    int window() const { return latest - earliest + 1; }
    bool fair() const;
};

struct ChunkFairness {
    std::string map;      // the chunk's map file
    bool passed = false;  // the bot got from the start to the water without a shift
    std::string failure;  // why not
    uint64_t frames = 0;  // of the unshifted run
    std::vector<ObstacleWindow> obstacles;
    bool opening = false;  // a chunk a run opens with: kOpeningWindow for its first obstacles
    // Every window is wide enough (and the opening's, when it is one).
    bool fair() const;
    // The first kOpeningObstacles windows are kOpeningWindow or more (whether or not this is
    // an opening chunk).
    bool gentleOpening() const;
    const ObstacleWindow* smallest() const;
};

// How far each obstacle's shifts are tried: out to kMaxShift each way or the first shift that
// fails (the table's whole windows), or only until the window is wide enough to be fair (and
// for the first kOpeningObstacles, kOpeningWindow wide): the same verdicts, fair() and
// gentleOpening(), in fewer plays, for a slow machine such as an emulator.
enum class WindowSearch { Whole, UntilFair };

// Plays the chunk map `mapFile` (a .tmx) as every chunk of a run: an assets folder of links
// to `assetsDir` is made under `workDir` with the map in place of the four chunks, and
// removed at the end, also when an error is thrown. A missing folder or map, or an asset that
// does not load, throws engine::AssetError naming the file (`mapFile` for the map's copies).
ChunkFairness measureChunk(const std::string& assetsDir, const std::string& mapFile, const std::string& workDir,
                           uint64_t seed = 1, WindowSearch search = WindowSearch::Whole);
// The same in folders made by prepareChunkFolders, which stay.
ChunkFairness measureChunkIn(const ChunkFolders& folder, const std::string& mapFile, uint64_t seed = 1,
                             WindowSearch search = WindowSearch::Whole);
// Whether the chunk of this number (1 to 4) may open a run.
inline bool opensARun(int chunk) {
    return chunk >= 1 && chunk <= 3;
}

// The table of one chunk: obstacle, kind, x, window in frames; and its verdict (with the
// opening's, for an opening chunk).
std::string fairnessTable(const ChunkFairness& chunk);

}  // namespace bot
