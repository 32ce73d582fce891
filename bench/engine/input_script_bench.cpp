// Feeding an input script frame by frame, one event a frame, as a long --input replay does.
// Reports nanoseconds per event (counter "ns_per_event"): it stays flat as the script grows,
// since a frame's take costs only that frame's events, not the events still to come.

#include <benchmark/benchmark.h>

#include "engine/frame_loop.h"

using namespace engine;

static void BM_ScriptOneEventAFrame(benchmark::State& state) {
    const auto events = static_cast<uint64_t>(state.range(0));
    std::vector<ScriptedInput> script(events);
    for (uint64_t i = 0; i < events; ++i) {
        script[i].frame = i + 1;
        script[i].event.kind = InputEvent::Kind::Move;
        script[i].event.position = {static_cast<float>(i % 1280), 360};
    }
    std::vector<InputEvent> out;
    for (auto _ : state) {
        state.PauseTiming();
        ScriptedSource source(script);
        state.ResumeTiming();
        for (uint64_t frame = 1; frame <= events; ++frame) {
            source.take(frame, out);
            out.clear();
        }
        benchmark::DoNotOptimize(source.empty());
    }
    state.counters["ns_per_event"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(events),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptOneEventAFrame)->Arg(25'000)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
