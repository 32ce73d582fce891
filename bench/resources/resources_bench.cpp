// Resource loading and particle stepping, the two costs that land in the middle of a run:
//   - building a level chunk map (600 x 12 tiles of 64, two tile layers, ten object groups of
//     50 objects, read the way the chunk builder reads them), cold (file parsed) and warm (the
//     parsed file cached); goals 2 ms cold, 0.2 ms warm;
//   - stepping a particle system holding 200 live particles; goal 20 microseconds a frame;
//   - the engine's part of a coin pickup (the spark made from the game's list, the counter
//     label given its new number), and the same with the label's new text rendered, as the
//     next drawn frame does it.
// The map is generated into a temporary folder that becomes the assets root.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/particle_system.h"
#include "engine/texture.h"
#include "engine/tmx_map.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const char* kGroups[] = {"rabbits", "fire",  "coins",      "collisionlayer", "birds",
                         "spikes",  "upper", "sticklayer", "jumptrue",       "firestick"};
constexpr int kObjectsPerGroup = 50;

fs::path makeChunkFolder() {
    fs::path dir = fs::temp_directory_path() / ("kavaroo-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Image(512, 128, {90, 160, 60, 255}).savePng((dir / "tiles.png").string());
    std::ofstream out(dir / "chunk.tmx");
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"600\" height=\"12\" "
           "tilewidth=\"64\" tileheight=\"64\" infinite=\"0\">\n"
           " <tileset firstgid=\"1\" name=\"jungle\" tilewidth=\"64\" tileheight=\"64\" tilecount=\"16\" "
           "columns=\"8\">\n"
           "  <image source=\"tiles.png\" width=\"512\" height=\"128\"/>\n </tileset>\n";
    for (const char* layer : {"ground", "decor"}) {
        out << " <layer name=\"" << layer << "\" width=\"600\" height=\"12\">\n  <data encoding=\"csv\">\n";
        for (int row = 0; row < 12; ++row) {
            for (int col = 0; col < 600; ++col) {
                int gid = row >= 10 ? 1 + (col % 8) : (row == 6 && col % 7 < 3 ? 9 + col % 8 : 0);
                out << gid << (row == 11 && col == 599 ? "" : ",");
            }
            out << "\n";
        }
        out << "</data>\n </layer>\n";
    }
    for (const char* group : kGroups) {
        out << " <objectgroup name=\"" << group << "\">\n";
        for (int n = 1; n <= kObjectsPerGroup; ++n) {
            out << "  <object id=\"" << n << "\" name=\"" << n << "\" x=\"" << n * 700 + 0.5 << "\" y=\"" << 400 + n % 5
                << "\" width=\"" << 128 + n << "\" height=\"" << (n % 2) * 16 << "\"/>\n";
        }
        out << " </objectgroup>\n";
    }
    out << "</map>\n";
    return dir;
}

// What the chunk builder does with a map: every object of every group, fetched by number.
int readObjects(TMXTiledMap* map) {
    int sum = 0;
    for (const char* group : kGroups) {
        TMXObjectGroup* g = map->getObjectGroup(group);
        int count = static_cast<int>(g->getObjects().size());
        for (int n = 1; n <= count; ++n) {
            Value o = g->getObject(std::to_string(n));
            sum += o["x"].asInt() + o["y"].asInt() + o["width"].asInt();
        }
    }
    return sum;
}

struct ChunkFixture {
    ChunkFixture() : dir(makeChunkFolder()) {
        Director::getInstance()->reset();
        Director::getInstance()->runWithScene(Scene::create());
        Assets::setRoot(dir.string());
    }
    ~ChunkFixture() {
        Director::getInstance()->reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    HeadlessDriver driver;
};

void BM_ChunkMapCold(benchmark::State& state) {
    ChunkFixture f;
    for (auto _ : state) {
        TmxDocument::clearCache();
        TMXTiledMap* map = TMXTiledMap::create("chunk.tmx");
        benchmark::DoNotOptimize(readObjects(map));
        state.PauseTiming();
        f.driver.runFrames(1);  // the frame's end releases the map
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChunkMapCold)->Unit(benchmark::kMillisecond);

void BM_ChunkMapWarm(benchmark::State& state) {
    ChunkFixture f;
    TmxDocument::load("chunk.tmx");
    for (auto _ : state) {
        TMXTiledMap* map = TMXTiledMap::create("chunk.tmx");
        benchmark::DoNotOptimize(readObjects(map));
        state.PauseTiming();
        f.driver.runFrames(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChunkMapWarm)->Unit(benchmark::kMicrosecond);

// The node tree alone, without the chunk builder's reads.
void BM_ChunkMapWarmNodesOnly(benchmark::State& state) {
    ChunkFixture f;
    TmxDocument::load("chunk.tmx");
    for (auto _ : state) {
        benchmark::DoNotOptimize(TMXTiledMap::create("chunk.tmx"));
        state.PauseTiming();
        f.driver.runFrames(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChunkMapWarmNodesOnly)->Unit(benchmark::kMicrosecond);

ParticleSystemQuad* liveSystem(int particles) {
    ValueMap d;
    d["maxParticles"] = Value(particles);
    d["particleLifespan"] = Value(2.0);
    d["particleLifespanVariance"] = Value(0.5);
    d["duration"] = Value(-1.0);
    d["speed"] = Value(80.0);
    d["speedVariance"] = Value(40.0);
    d["angleVariance"] = Value(180.0);
    d["gravityy"] = Value(-50.0);
    d["radialAcceleration"] = Value(10.0);
    d["tangentialAcceleration"] = Value(5.0);
    d["startParticleSize"] = Value(16.0);
    d["finishParticleSize"] = Value(4.0);
    d["rotationEnd"] = Value(180.0);
    ParticleSystemQuad* ps = ParticleSystemQuad::createWithDictionary(d, "bench.plist");
    for (int i = 0; i < 240; ++i) ps->update(1.0f / 60);  // 4 s: the system is full and steady
    return ps;
}

void BM_ParticleStep(benchmark::State& state) {
    Director::getInstance()->reset();
    ParticleSystemQuad* ps = liveSystem(static_cast<int>(state.range(0)));
    for (auto _ : state) ps->update(1.0f / 60);
    state.counters["particles"] = static_cast<double>(ps->getParticleCount());
    Director::getInstance()->reset();
}
BENCHMARK(BM_ParticleStep)->Arg(200)->Unit(benchmark::kMicrosecond);

// Stepping and filling the quads a frame draws (into a canvas that keeps nothing).
void BM_ParticleStepAndQuads(benchmark::State& state) {
    struct NullCanvas : Canvas {
        void drawQuads(const Texture*, const Quad* q, size_t n, BlendFunc) override { benchmark::DoNotOptimize(q + n); }
        Rect visibleArea() const override { return {0, 0, 1280, 720}; }
    } canvas;
    Director::getInstance()->reset();
    ParticleSystemQuad* ps = liveSystem(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ps->update(1.0f / 60);
        ps->visit(canvas, Affine());
    }
    state.counters["particles"] = static_cast<double>(ps->getParticleCount());
    Director::getInstance()->reset();
}
BENCHMARK(BM_ParticleStepAndQuads)->Arg(200)->Unit(benchmark::kMicrosecond);

// A coin pickup: the spark from the game's own list and the gift counter counting on. Arg 1
// also renders the counter's new text, which a drawn frame does after the step.
void BM_PickupSparkAndCounter(benchmark::State& state) {
    const bool rendered = state.range(0) == 1;
    Director::getInstance()->reset();
    Director::getInstance()->runWithScene(Scene::create());
    Assets::setRoot(KAVAROO_ASSETS_DIR);
    HeadlessDriver driver;
    Label* counter = Label::createWithTTF("0", "MidCaseBlackLine.ttf", 30);
    Director::getInstance()->getRunningScene()->addChild(counter);
    ParticleSystemQuad::create("particle.plist");  // the first pickup reads the files
    int gifts = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParticleSystemQuad::create("particle.plist"));
        counter->setString(std::to_string(++gifts));
        if (rendered) benchmark::DoNotOptimize(counter->getTexture());
        if (gifts % 64 == 0) {
            state.PauseTiming();
            driver.runFrames(1);  // the sparks made so far are let go at the frame's end
            state.ResumeTiming();
        }
    }
    Director::getInstance()->reset();
}
BENCHMARK(BM_PickupSparkAndCounter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
