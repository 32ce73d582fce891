/*
 * Measures how far each of the bot's actions on a chunk can move in time before the hero fails.
 * One unshifted run records the actions and how far the world must scroll to pass each obstacle;
 * then fresh runs with the same seed replay one action at a time with a shift, comparing the
 * scroll distance with that recorded one. The engine's director is shared by every run, so a
 * BotRun must be destroyed before the next is built. The results feed the fairness verdicts and
 * the printed table.
 */
#include "bot/fairness.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Gameplay.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/scene.h"

namespace fs = std::filesystem;

namespace bot {

namespace {
// The runner of the running scene, if the runner is what runs.
Gameplay* runningGame() {
    // Looks at the scene's direct children alone; a runner nested deeper would not be found.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* game = dynamic_cast<Gameplay*>(child.get())) return game;
    return nullptr;
}

// Frames a run may take to cross a chunk: 38400 units at 10 a frame, the waits at bridges
// and birds, and the intro.
constexpr uint64_t kChunkFrameLimit = 9000;
}  // namespace

// The engine is set up first because creating the scene already depends on the director, assets
// and seed.
void startRunner(const std::string& assetsDir, const std::string& dataDir, uint64_t seed) {
    engine::startAfresh(assetsDir, dataDir, seed);
    engine::Director::getInstance()->runWithScene(Gameplay::createScene());
}

BotRun::BotRun(const std::string& assetsDir, const std::string& dataDir, uint64_t seed, BotOptions options)
    : bot_(options) {
    startRunner(assetsDir, dataDir, seed);
    loop_.addSource(bot_);
}

BotRun::~BotRun() {
    engine::endRun();
}

bool BotRun::frame() {
    if (!loop_.runFrame()) return false;
    ++frames_;
    return true;
}

// A missing game counts as over, while reachedWater() treats it as not reached, so a run whose
// scene has gone can never pass.
bool BotRun::over() const {
    Gameplay* game = runningGame();
    return !game || game->is_game_over;
}

bool BotRun::reachedWater() const {
    Gameplay* game = runningGame();
    return game && game->chunk_switch_done;
}

// Both ends of the window count: shifts -2 to 3 make 6 frames, just enough for a jump but far
// short of a bridge's 20.
bool ObstacleWindow::fair() const {
    return window() >= (action.kind == ObstacleKind::Bridge ? kMinBridgeWindow : kMinWindow);
}

bool ChunkFairness::fair() const {
    if (!passed) return false;
    for (const ObstacleWindow& o : obstacles)
        if (!o.fair()) return false;
    return !opening || gentleOpening();
}

// A chunk with fewer than three obstacles is never gentle, and the size test also keeps the loop
// below inside the vector.
bool ChunkFairness::gentleOpening() const {
    if (!passed || obstacles.size() < static_cast<size_t>(kOpeningObstacles)) return false;
    for (int i = 0; i < kOpeningObstacles; ++i)
        if (obstacles[i].window() < kOpeningWindow) return false;
    return true;
}

// The first obstacle wins a tie. The pointer leads into obstacles, so it lasts until that vector
// changes; null when there are none.
const ObstacleWindow* ChunkFairness::smallest() const {
    const ObstacleWindow* best = nullptr;
    for (const ObstacleWindow& o : obstacles)
        if (!best || o.window() < best->window()) best = &o;
    return best;
}

ChunkFolders prepareChunkFolders(const std::string& assetsDir, const std::string& mapFile, const std::string& workDir) {
    const fs::path assets = fs::path(workDir) / "assets";
    const fs::path data = fs::path(workDir) / "data";
    // The work folder is emptied before the inputs are checked, so neither the assets nor the map
    // may lie inside it.
    fs::remove_all(workDir);
    if (!fs::is_directory(assetsDir)) throw engine::AssetError(assetsDir, "no such folder");
    if (!fs::is_regular_file(mapFile)) throw engine::AssetError(mapFile, "file not found");
    fs::create_directories(assets);
    fs::create_directories(data);
    for (const auto& entry : fs::directory_iterator(assetsDir)) {
        const std::string name = entry.path().filename().string();
        // The chunk maps must not be linked: copy_file below throws when its target name already
        // exists.
        if (name.rfind("platform", 0) == 0 && entry.path().extension() == ".tmx") continue;
        // Absolute, because a relative link target would be resolved from the link's own folder.
        fs::create_symlink(fs::absolute(entry.path()), assets / name);
    }
    for (int chunk = 1; chunk <= 4; ++chunk)
        fs::copy_file(mapFile, assets / ("platform" + std::to_string(chunk) + ".tmx"));
    return {assets.string(), data.string()};
}

namespace {

// Plays with `action` moved by `shift` frames until the world has scrolled `until`
// units; true when the hero got that far.
bool getsThrough(const ChunkFolders& folder, uint64_t seed, const Action& action, int shift, float until) {
    // The shift has to be set before the first frame. A shift of 0 replays the bot's own timing.
    BotRun run(folder.assets, folder.data, seed);
    run.bot().moveAction(action, shift);
    while (run.frames() < kChunkFrameLimit && run.frame()) {
        // Death is tested before distance, so dying in the very frame that reaches the mark still
        // fails.
        if (run.over()) return false;
        if (run.bot().scrolled() >= until) return true;
    }
    return false;
}
}  // namespace

namespace {
// The work folder goes however measuring ends, a thrown error included.
struct RemovedAtEnd {
    // A reference, so the string must outlive this object.
    const std::string& dir;
    ~RemovedAtEnd() {
        // The error code overload keeps a failed removal from throwing out of the destructor while
        // another error is unwinding.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
}  // namespace

ChunkFairness measureChunk(const std::string& assetsDir, const std::string& mapFile, const std::string& workDir,
                           uint64_t seed, WindowSearch search) {
    const RemovedAtEnd removed{workDir};
    try {
        return measureChunkIn(prepareChunkFolders(assetsDir, mapFile, workDir), mapFile, seed, search);
    } catch (const engine::AssetError& e) {
        // The run reads the map's copies in the work folder, the four chunks' names: the
        // player's file is the one to name.
        const fs::path copies = fs::path(workDir) / "assets";
        for (int chunk = 1; chunk <= 4; ++chunk) {
            const std::string name = "platform" + std::to_string(chunk) + ".tmx";
            // The error may name the map by its bare name or by its full path in the work folder;
            // both are matched, and other errors pass on unchanged.
            if (e.file() == name || e.file() == (copies / name).string()) throw engine::AssetError(mapFile, e.reason());
        }
        throw;
    }
}

ChunkFairness measureChunkIn(const ChunkFolders& folder, const std::string& mapFile, uint64_t seed,
                             WindowSearch search) {
    // The opening flag keeps its default false here; a caller sets it before asking for the
    // opening's verdict.
    ChunkFairness result;
    result.map = fs::path(mapFile).filename().string();

    std::vector<Action> actions;
    float diedAt = -1;  // distance scrolled when the unshifted run ended, if it did
    {
        BotRun run(folder.assets, folder.data, seed);
        while (run.frames() < kChunkFrameLimit && run.frame()) {
            if (run.over()) break;
            if (run.reachedWater()) break;
        }
        result.frames = run.frames();
        result.passed = run.reachedWater() && !run.over();
        if (!result.passed) diedAt = run.bot().scrolled();
        // Actions from later chunks are dropped, as the bot may act again before the loop ends.
        for (const Action& a : run.bot().actions())
            if (a.chunk == 1) actions.push_back(a);
        if (!result.passed) {
            char why[160];
            const Action* last = actions.empty() ? nullptr : &actions.back();
            std::snprintf(why, sizeof why, "%s at frame %llu; last action: %s at x %.0f",
                          run.over() ? "game over" : "no water", static_cast<unsigned long long>(run.frames()),
                          last ? kindName(last->kind) : "none", last ? last->mapX : 0.0f);
            result.failure = why;
        }
    }
    for (const Action& a : actions) {
        ObstacleWindow w;
        w.action = a;
        // An obstacle already behind the hero when the run ended is known to pass unshifted. If
        // the run ended at 5000, one passed at 4000 skips this replay, while one passed at 5120
        // must prove itself.
        if (diedAt >= 0 && a.passedAt > diedAt && !getsThrough(folder, seed, a, 0, a.passedAt)) {
            w.earliest = 1;  // not even the bot's own timing gets through: no window
            w.latest = 0;
            result.obstacles.push_back(w);
            continue;
        }
        // Wide enough for every rule: an opening chunk's first obstacles need more.
        const bool openingObstacle = result.obstacles.size() < static_cast<size_t>(kOpeningObstacles);
        // Reads w afresh at each call. With UntilFair, a later jump that passes at -1 to -5 has a
        // window of 6, so the search stops without trying late shifts. With Whole it is always
        // false.
        const auto enough = [&] {
            return search == WindowSearch::UntilFair && w.fair() && (!openingObstacle || w.window() >= kOpeningWindow);
        };
        // Starts from shift 0 and stops at the first failure, so the window has no holes. The
        // cheap tests come first because getsThrough plays a whole run up to the obstacle.
        while (w.earliest > -kMaxShift && !enough() && getsThrough(folder, seed, a, w.earliest - 1, a.passedAt))
            --w.earliest;
        // At the cap the true limit is unknown, which the table marks with a plus after the
        // window.
        w.cappedEarly = w.earliest == -kMaxShift;
        while (w.latest < kMaxShift && !enough() && getsThrough(folder, seed, a, w.latest + 1, a.passedAt)) ++w.latest;
        w.cappedLate = w.latest == kMaxShift;
        result.obstacles.push_back(w);
    }
    return result;
}

std::string fairnessTable(const ChunkFairness& chunk) {
    std::string out = chunk.map + (chunk.passed ? "" : ": NOT PASSED (" + chunk.failure + ")") + "\n";
    char line[160];
    std::snprintf(line, sizeof line, "  %-4s %-10s %7s %8s  %s\n", "#", "kind", "x", "window", "shifts that pass");
    out += line;
    for (size_t i = 0; i < chunk.obstacles.size(); ++i) {
        const ObstacleWindow& o = chunk.obstacles[i];
        const bool bridge = o.action.kind == ObstacleKind::Bridge;
        // Shifts -4 to 5 print as 10 and "-4..+5"; capped both ways, they print as "81+" and
        // "<=-40..+40+".
        std::snprintf(
            line, sizeof line, "  %-4zu %-10s %7.0f %7d%s  %s%d..%+d%s%s\n", i + 1, kindName(o.action.kind),
            o.action.mapX, o.window(), o.cappedEarly || o.cappedLate ? "+" : " ", o.cappedEarly ? "<=" : "", o.earliest,
            o.latest, o.cappedLate ? "+" : "",
            o.fair() ? (bridge ? "  (frames of holding)" : "") : (bridge ? "  TOO NARROW (holding)" : "  TOO NARROW"));
        out += line;
    }
    if (chunk.opening && chunk.passed) {
        const auto first = chunk.obstacles.begin();
        const auto end = first + std::min<size_t>(chunk.obstacles.size(), kOpeningObstacles);
        const auto small =
            std::min_element(first, end, [](const auto& a, const auto& b) { return a.window() < b.window(); });
        // With no obstacles min_element returns end, which must not be dereferenced, so 0 is
        // printed.
        std::snprintf(line, sizeof line, "  opening: smallest of the first %d windows %d frames (want %d); %s\n",
                      kOpeningObstacles, small == end ? 0 : small->window(), kOpeningWindow,
                      chunk.gentleOpening() ? "gentle" : "TOO HARSH");
        out += line;
    }
    const ObstacleWindow* small = chunk.smallest();
    if (small) {
        // The closing word judges the whole chunk: a wide smallest window can still stand beside
        // UNFAIR when the chunk was not passed or its opening is too harsh.
        std::snprintf(line, sizeof line, "  smallest window: %d frames (%s at x %.0f); %s\n", small->window(),
                      kindName(small->action.kind), small->action.mapX, chunk.fair() ? "fair" : "UNFAIR");
        out += line;
    }
    return out;
}

}  // namespace bot
