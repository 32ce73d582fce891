// The runner without drawing: one frame of the per-frame step with every step live, a full
// chunk loaded and the pedal held, and the frame that builds the next chunk.

#include <benchmark/benchmark.h>

#include "Gameplay.h"
#include "running_game.h"

using namespace engine;
using bench::RunningGame;

static void BM_RunnerFrame(benchmark::State& state) {
    RunningGame run;
    Gameplay* game = run.game;
    for (auto _ : state) {
        run.session.frames(1);
        if (run.leftSafeStart()) {
            state.PauseTiming();
            run.backToSafeStart();
            state.ResumeTiming();
        }
    }
    if (game->is_game_over) state.SkipWithError("the hero died: the frames measured were not all live");
}
BENCHMARK(BM_RunnerFrame)->Unit(benchmark::kMicrosecond);

// The frame in which the hero meets the trigger on the water: the old map goes and the next
// one is built from its (cached) map file.
static void BM_ChunkSwitchFrame(benchmark::State& state) {
    RunningGame run;
    Gameplay* game = run.game;
    for (auto _ : state) {
        state.PauseTiming();
        game->chunk_switch_done = false;
        game->water_segment->setPositionX(-300);  // the trigger under the hero
        state.ResumeTiming();
        run.session.frames(1);
        state.PauseTiming();
        if (!game->chunk_switch_done) state.SkipWithError("no chunk switch");
        run.session.frames(1);  // the old chunk is destroyed at the end of its frame
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChunkSwitchFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The frame of a death by contact: game over (music, banner, controls) and the start of the
// farewell. Between deaths the runner is set going again, untimed.
static void BM_DeathFrame(benchmark::State& state) {
    RunningGame run;
    Gameplay* game = run.game;
    Sprite* fire = game->fires.at(0);
    for (auto _ : state) {
        state.PauseTiming();
        game->is_game_over = false;
        game->hero->stopAllActions();
        game->hero->setPosition(500, 128);
        game->hero->setColor(Color3B::WHITE);
        game->chunk_map->setPositionX(0);
        game->scheduleUpdate();
        run.session.frames(1);
        // The fire's contact box right under the hero.
        game->chunk_map->setPositionX(game->hero->getPositionX() - fire->getPositionX());
        state.ResumeTiming();
        run.session.frames(1);
        state.PauseTiming();
        if (!game->is_game_over) state.SkipWithError("no death");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeathFrame)->Unit(benchmark::kMicrosecond)->Iterations(500);
