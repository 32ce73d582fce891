// The game's pictures: start-up to the first frame drawn (every picture decoded afresh), the
// real runner frame drawn by the software renderer, a headless screenshot (what it holds the
// frame up by, and the whole PNG write), and the slowest step of a long run.
//
//   cmake -B build-rel -DCMAKE_BUILD_TYPE=Release -DKAVAROO_BUILD_BENCH=ON
//   cmake --build build-rel --target pictures_bench
//   taskset -c 2 build-rel/bench/game/pictures_bench --benchmark_repetitions=5

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Gameplay.h"
#include "SceneTable.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/screenshot_writer.h"
#include "engine/software_canvas.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "engine/tmx_map.h"
#include "firebase/admob/testing.h"
#include "input_feed.h"
#include "resultscreen.h"
#include "runner_session.h"
#include "running_game.h"
#include "window_output.h"

using namespace engine;
using bench::dataDir;
using bench::RunningGame;
using scenarios::RunnerSession;

namespace {

const Rect kDesignArea{0, 0, 1280, 720};

// No scene running and nothing loaded: every picture, sheet and map is read afresh.
void forgetEverythingLoaded() {
    Director::getInstance()->reset();
    TextureCache::instance().clear();
    SpriteFrameCache::instance().clear();
    TmxDocument::clearCache();
}

// From nothing loaded to the first frame of a screen stepped and drawn: the scene is built,
// its pictures decoded, one frame run and drawn into a software picture.
void startup(benchmark::State& state, const char* screen) {
    RunnerSession session(KAVAROO_ASSETS_DIR, dataDir(), 3);
    ScreenshotCamera camera;
    for (auto _ : state) {
        state.PauseTiming();
        forgetEverythingLoaded();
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

// The runner's first frame the way a player reaches it: the home menu shown for two seconds
// (its pictures, and the runner's prefetched ones, decoded meanwhile), then the play button
// tapped. Timed: the frames from the tap until the runner is the running scene (the 0.3 s
// fade between them included), each drawn as the screen would show it; slowest_ms is the
// longest of those frames, the one a player would see stall.
void BM_RunnerFirstFrameFromHome(benchmark::State& state) {
    RunnerSession session(KAVAROO_ASSETS_DIR, dataDir(), 3);
    ScreenshotCamera camera;
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        forgetEverythingLoaded();
        Director::getInstance()->runWithScene(findSceneByStartName("home")->createScene());
        for (int i = 0; i < 120; ++i) {
            session.frames(1);
            camera.shoot(*Director::getInstance(), 1280, 720, kDesignArea);
        }
        session.driver().tap(0, {640, 300});  // the play button
        state.ResumeTiming();
        for (int frames = 0; frames < 120; ++frames) {
            const auto t0 = std::chrono::steady_clock::now();
            session.frames(1);
            benchmark::DoNotOptimize(camera.shoot(*Director::getInstance(), 1280, 720, kDesignArea).rgba.data());
            slowest = std::max(
                slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (session.attach()) break;
        }
        if (!session.attach()) state.SkipWithError("the play button did not open the runner");
    }
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_RunnerFirstFrameFromHome)->Unit(benchmark::kMillisecond);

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

// What the window's software output does for a frame of the running game: the frame drawn
// by the canvas it keeps (each frame differs, as the world scrolls) a band of rows at a time,
// each band copied on as it is drawn into a surface in the X window's usual pixel format.
// With argument 1 a 64 MB buffer is written between frames (untimed): in the window 16 ms and
// other programs pass between two frames, which leave little of the textures and pictures in
// the caches, so memory is what the frame waits for, not arithmetic.
void BM_WindowFrame(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    RunningGame run;
    engine::SoftwareCanvas canvas(1280, 720, kDesignArea);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!surface) {
        state.SkipWithError("no surface");
        return;
    }
    std::vector<uint8_t> evict(cold ? size_t{64} << 20 : 0);
    auto draw = [&] {
        canvas.beginFrame({0, 0, 0, 255});
        Director::getInstance()->drawScene(canvas);
        canvas.endFrame([&](const uint8_t* pixels, size_t stride, int firstRow, int endRow) {
            desktop::copyRowsToSurface(pixels, stride, 1280, firstRow, endRow, surface, 0, 0);
        });
    };
    draw();
    for (auto _ : state) {
        state.PauseTiming();
        frame(run);
        // A byte of every cache line changed (a fill of that size would bypass the caches).
        for (size_t i = 0; i < evict.size(); i += 64) ++evict[i];
        state.ResumeTiming();
        draw();
        benchmark::DoNotOptimize(surface->pixels);
    }
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A headless screenshot as the program takes it: drawn, made opaque and handed to the writer
// thread. Timed: what the frame is held up by; the writing is waited for untimed, as shots
// are frames apart in a run.
void BM_Screenshot(benchmark::State& state) {
    RunningGame run;
    ScreenshotCamera camera;
    ScreenshotWriter writer;
    const std::string file = (std::filesystem::temp_directory_path() / "kavaroo-bench-shot.png").string();
    camera.shoot(*Director::getInstance(), 1280, 720, kDesignArea);
    for (auto _ : state) {
        writer.write(camera.shoot(*Director::getInstance(), 1280, 720, kDesignArea), file);
        state.PauseTiming();
        writer.finish([](const std::string&) {});
        state.ResumeTiming();
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond);

// The whole of a shot, drawn, compressed and written as PNG on the calling thread.
void BM_ScreenshotWritten(benchmark::State& state) {
    RunningGame run;
    ScreenshotCamera camera;
    const std::string file = (std::filesystem::temp_directory_path() / "kavaroo-bench-shot.png").string();
    camera.shoot(*Director::getInstance(), 1280, 720, kDesignArea);
    for (auto _ : state) camera.shoot(*Director::getInstance(), 1280, 720, kDesignArea).savePng(file);
    std::filesystem::remove(file);
}
BENCHMARK(BM_ScreenshotWritten)->Unit(benchmark::kMillisecond);

// The slowest frames of a long run, each with its number and the screen it ended on, printed
// so that a slow frame can be traced to what happened in it.
struct SlowFrame {
    double us;
    double cpuUs;  // of the main thread: far below `us` when it waited or other threads ran
    int frame;
    std::string screen;
};
constexpr size_t kSlowFramesKept = 10;

double threadCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void keepIfSlow(std::vector<SlowFrame>& slowest, SlowFrame f) {
    auto faster = [](const SlowFrame& a, const SlowFrame& b) { return a.us > b.us; };
    slowest.insert(std::upper_bound(slowest.begin(), slowest.end(), f, faster), std::move(f));
    if (slowest.size() > kSlowFramesKept) slowest.pop_back();
}

// Times one frame at a time and keeps the slowest with what they cost the main thread.
class FrameTimes {
public:
    template <class RunFrame>
    bool time(RunFrame&& runFrame) {
        const double cpu0 = threadCpuMicroseconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (!runFrame()) return false;
        us_.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        const double cpu = threadCpuMicroseconds() - cpu0;
        costliestCpu_ = std::max(costliestCpu_, cpu);
        if (slowest_.size() < kSlowFramesKept || us_.back() > slowest_.back().us)
            keepIfSlow(slowest_, {us_.back(), cpu, static_cast<int>(us_.size()),
                                  screenClassName(Director::getInstance()->getRunningScene())});
        return true;
    }
    // The counters of the run, and its slowest frames to stderr.
    void report(benchmark::State& state) {
        state.counters["frames"] = static_cast<double>(us_.size());
        state.counters["slowest_us"] = slowest_.empty() ? 0 : slowest_.front().us;
        state.counters["slowest_frame"] = slowest_.empty() ? 0 : slowest_.front().frame;
        state.counters["slowest_cpu_us"] = costliestCpu_;
        std::nth_element(us_.begin(), us_.begin() + static_cast<long>(us_.size() / 2), us_.end());
        state.counters["median_us"] = us_.empty() ? 0 : us_[us_.size() / 2];
        for (const SlowFrame& f : slowest_)
            std::fprintf(stderr, "slow frame %6d  %8.1f us (main thread's cpu %8.1f us)  %s\n", f.frame, f.us, f.cpuUs,
                         f.screen.c_str());
    }

private:
    std::vector<double> us_;
    std::vector<SlowFrame> slowest_;
    double costliestCpu_ = 0;  // main-thread time: what the frame itself cost, without the
                               // time the core gave to other threads or the machine's host
};

// 20,000 frames (about five and a half minutes) played by the player bot from the runner's
// first tap on, through chunk switches: the slowest frame and the median one, in
// microseconds, and the most main-thread time a frame took; the ten slowest go to stderr.
// (With this seed the bot lives through all of them: the run's end has its own benchmark.)
void BM_LongRunSlowestFrame(benchmark::State& state) {
    for (auto _ : state) {
        RunnerSession session(KAVAROO_ASSETS_DIR, dataDir(), 3);
        session.launch();
        shell::InputFeed feed(std::vector<ScriptedInput>{});
        feed.autoplay({});
        FrameTimes times;
        for (int i = 0; i < 20000; ++i)
            if (!times.time([&] { return feed.runFrame(); })) break;
        times.report(state);
    }
}
BENCHMARK(BM_LongRunSlowestFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// A run's end and the next run, frame by frame as a player meets them: the death by a fire,
// the farewell, the fade to the result screen, the ad over it closed, its play-again button,
// the fade to a new runner and that run's tap, intro and first steps.
void BM_RunEndToReplaySlowestFrame(benchmark::State& state) {
    for (auto _ : state) {
        RunningGame run;
        Gameplay* game = run.game;
        Sprite* fire = game->fires.at(0);
        game->chunk_map->setPositionX(game->hero->getPositionX() - fire->getPositionX());
        FrameTimes times;
        auto frame = [&] { return run.session.frames(1) == 1; };
        auto settledOn = [](const char* screen) {
            return screenClassName(Director::getInstance()->getRunningScene()) == screen &&
                   !Director::getInstance()->isFading();
        };
        for (int i = 0; i < 60 * 60 && !settledOn("resultscreen"); ++i) times.time(frame);
        if (!settledOn("resultscreen")) state.SkipWithError("the run did not end on the result screen");
        for (int i = 0; i < 60; ++i) {
            const Rect close = firebase::admob::testing::interstitialCloseBox();
            if (close.size.width > 0) run.session.driver().tap(7, {close.getMidX(), close.getMidY()});
            times.time(frame);
        }
        run.session.driver().tap(8, resultscreen::kPlayAgainButtonPosition);
        for (int i = 0; i < 120 && !settledOn("Gameplay"); ++i) times.time(frame);
        if (!settledOn("Gameplay")) state.SkipWithError("play again did not start a new run");
        run.session.driver().tap(RunnerSession::kFirstTapTouch, RunnerSession::kFirstTapPoint);
        for (int i = 0; i < RunnerSession::kIntroFrames + 2; ++i) times.time(frame);
        run.session.holdPedal();
        for (int i = 0; i < 120; ++i) times.time(frame);
        times.report(state);
    }
}
BENCHMARK(BM_RunEndToReplaySlowestFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
