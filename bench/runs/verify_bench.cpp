// Verifying an hour of play: the bot's hour (216,000 frames, recorded once before the
// benchmark) replayed and checked as --verify checks a file. Counters: the replay's CPU
// seconds (cpu_s), the replaying process's peak resident memory (peak_mb) and the file's size
// (file_kb). Goals: at most 1.5 s of CPU and 100 MB.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "runs/record_headless.h"
#include "runs/verify.h"

namespace {

const std::string& hourOfPlay() {
    static const std::string bytes = [] {
        runs::HeadlessSession hour;
        hour.seed = 3;
        hour.autoplay = true;
        hour.frames = 216000;
        return runs::recordHeadless(hour);
    }();
    return bytes;
}

void VerifyAnHourOfPlay(benchmark::State& state) {
    runs::setVerifyAssets(KAVAROO_ASSETS_DIR);
    const std::string& bytes = hourOfPlay();
    runs::Verdict verdict;
    for (auto _ : state) {
        verdict = runs::verifyRun(bytes);
        if (verdict.outcome != runs::Verdict::Holds) state.SkipWithError(verdict.reason.c_str());
    }
    state.counters["cpu_s"] = verdict.cpuSeconds;
    state.counters["peak_mb"] = static_cast<double>(verdict.peakMemoryBytes) / (1 << 20);
    state.counters["file_kb"] = static_cast<double>(bytes.size()) / 1000;
    state.counters["frames"] = static_cast<double>(verdict.replayed.frames);
}
BENCHMARK(VerifyAnHourOfPlay)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
