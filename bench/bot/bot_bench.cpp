// The player bot's decision for one frame: looking at the scene (the hero, the chunk map's
// entities ahead, the ground the tiles show, the buttons) and choosing its touches. Measured
// on the scene as the bot's own run left it after `range(0)` frames, so what lies ahead is
// what a frame of play meets there.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bot/fairness.h"

static void BM_BotDecision(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "kavaroo-bot-bench";
    std::filesystem::create_directories(data);
    bot::BotRun run(KAVAROO_ASSETS_DIR, data.string(), 3);
    for (int64_t i = 0; i < state.range(0); ++i) run.frame();
    std::vector<engine::InputEvent> out;
    out.reserve(16);
    uint64_t frame = run.frames() + 1;
    for (auto _ : state) {
        out.clear();
        run.bot().take(frame, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BotDecision)->Arg(100)->Arg(600)->Arg(1500)->Arg(3000)->Unit(benchmark::kMicrosecond);
