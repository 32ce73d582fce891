// The runner without drawing: one frame of the per-frame step with a full chunk loaded and
// the pedal held, and the frame that builds the next chunk.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "Gameplay.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/random.h"
#include "engine/user_default.h"

using namespace engine;

namespace {
// A runner past its intro with the pedal held.
Gameplay* runningGame(HeadlessDriver& driver) {
    Assets::setRoot(KAVAROO_ASSETS_DIR);
    UserDefault::setDataDir((std::filesystem::temp_directory_path() / "kavaroo-bench").string());
    Director* d = Director::getInstance();
    d->reset();
    setRandomSeed(3);
    Scene* scene = Gameplay::createScene();
    d->runWithScene(scene);
    auto* game = dynamic_cast<Gameplay*>(scene->getChildren().at(0).get());
    driver.tap(9, {640, 400});
    driver.runFrames(43);
    driver.touchDown(0, {1100, 100});
    driver.runFrames(1);
    return game;
}
}  // namespace

static void BM_RunnerFrame(benchmark::State& state) {
    HeadlessDriver driver;
    Gameplay* game = runningGame(driver);
    for (auto _ : state) {
        driver.runFrames(1);
        // Stay inside the first chunk: every frame then has a full chunk to step.
        if (game->chunk_map->getPositionX() < -30000) {
            state.PauseTiming();
            game->chunk_map->setPositionX(0);
            game->water_segment->setPositionX(Gameplay::kChunkWidth);
            state.ResumeTiming();
        }
    }
    Director::getInstance()->reset();
}
BENCHMARK(BM_RunnerFrame)->Unit(benchmark::kMicrosecond);

// The frame in which the hero meets the trigger on the water: the old map goes and the next
// one is built from its (cached) map file.
static void BM_ChunkSwitchFrame(benchmark::State& state) {
    HeadlessDriver driver;
    Gameplay* game = runningGame(driver);
    for (auto _ : state) {
        state.PauseTiming();
        game->chunk_switch_done = false;
        game->water_segment->setPositionX(-300);  // the trigger under the hero
        state.ResumeTiming();
        driver.runFrames(1);
        state.PauseTiming();
        if (!game->chunk_switch_done) state.SkipWithError("no chunk switch");
        driver.runFrames(1);  // the old chunk is destroyed at the end of its frame
        state.ResumeTiming();
    }
    Director::getInstance()->reset();
}
BENCHMARK(BM_ChunkSwitchFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);

BENCHMARK_MAIN();
