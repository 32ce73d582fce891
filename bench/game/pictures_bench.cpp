// The game's pictures: start-up to the first frame drawn (every picture decoded afresh), the
// real runner frame drawn by the software renderer, a headless screenshot written as PNG, and
// the slowest step of a long run.
//
//   cmake -B build-rel -DCMAKE_BUILD_TYPE=Release -DKAVAROO_BUILD_BENCH=ON
//   cmake --build build-rel --target pictures_bench
//   taskset -c 2 build-rel/bench/game/pictures_bench --benchmark_repetitions=5

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "Gameplay.h"
#include "SceneTable.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "engine/tmx_map.h"
#include "input_feed.h"
#include "runner_session.h"
#include "running_game.h"

using namespace engine;
using bench::dataDir;
using bench::RunningGame;
using scenarios::RunnerSession;

namespace {

const Rect kDesignArea{0, 0, 1280, 720};

// From nothing loaded to the first frame of a screen stepped and drawn: the scene is built,
// its pictures decoded, one frame run and drawn into a software picture.
void startup(benchmark::State& state, const char* screen) {
    RunnerSession session(KAVAROO_ASSETS_DIR, dataDir(), 3);
    ScreenshotCamera camera;
    for (auto _ : state) {
        state.PauseTiming();
        Director::getInstance()->reset();
        TextureCache::instance().clear();
        SpriteFrameCache::instance().clear();
        TmxDocument::clearCache();
        state.ResumeTiming();
        Director::getInstance()->runWithScene(findSceneByStartName(screen)->createScene());
        session.frames(1);
        benchmark::DoNotOptimize(camera.shoot(*Director::getInstance(), 1280, 720, kDesignArea).rgba.data());
    }
}
void BM_StartupToFirstFrame_Splash(benchmark::State& state) {
    startup(state, "splash");
}
void BM_StartupToFirstFrame_Runner(benchmark::State& state) {
    startup(state, "runner");
}
BENCHMARK(BM_StartupToFirstFrame_Splash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstFrame_Runner)->Unit(benchmark::kMillisecond);

// Runs a frame of the running game, staying in the chunk's safe start so that every frame
// shows the running game.
void frame(RunningGame& run) {
    run.session.frames(1);
    if (run.leftSafeStart()) run.backToSafeStart();
}

// The real game frame drawn by the software renderer into the canvas kept for the run (the
// frame's step is not timed).
void BM_GameFrameSoftware(benchmark::State& state) {
    RunningGame run;
    ScreenshotCamera camera;
    camera.shoot(*Director::getInstance(), 1280, 720, kDesignArea);
    for (auto _ : state) {
        state.PauseTiming();
        frame(run);
        state.ResumeTiming();
        benchmark::DoNotOptimize(camera.shoot(*Director::getInstance(), 1280, 720, kDesignArea).rgba.data());
    }
}
BENCHMARK(BM_GameFrameSoftware)->Unit(benchmark::kMillisecond);

// A headless screenshot as the program takes it: drawn, made opaque and written as PNG.
void BM_Screenshot(benchmark::State& state) {
    RunningGame run;
    ScreenshotCamera camera;
    const std::string file = (std::filesystem::temp_directory_path() / "kavaroo-bench-shot.png").string();
    camera.shoot(*Director::getInstance(), 1280, 720, kDesignArea);
    for (auto _ : state) camera.shoot(*Director::getInstance(), 1280, 720, kDesignArea).savePng(file);
    std::filesystem::remove(file);
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond);

// 20,000 frames (about five and a half minutes) played by the player bot from the runner's
// first tap on, through chunk switches, deaths and replays: the slowest frame and the median
// one, in microseconds.
void BM_LongRunSlowestFrame(benchmark::State& state) {
    for (auto _ : state) {
        RunnerSession session(KAVAROO_ASSETS_DIR, dataDir(), 3);
        session.launch();
        desktop::InputFeed feed(std::vector<ScriptedInput>{});
        feed.autoplay({});
        std::vector<double> us;
        us.reserve(20000);
        for (int i = 0; i < 20000; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            if (!feed.runFrame()) break;
            us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        const auto slowest = std::max_element(us.begin(), us.end());
        state.counters["frames"] = static_cast<double>(us.size());
        state.counters["slowest_us"] = slowest == us.end() ? 0 : *slowest;
        state.counters["slowest_frame"] = slowest == us.end() ? 0 : static_cast<double>(slowest - us.begin() + 1);
        std::nth_element(us.begin(), us.begin() + static_cast<long>(us.size() / 2), us.end());
        state.counters["median_us"] = us.empty() ? 0 : us[us.size() / 2];
    }
}
BENCHMARK(BM_LongRunSlowestFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
