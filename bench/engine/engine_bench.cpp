// Stepping the scene graph: 2,000 sprites each running a repeat-forever sequence of moves and
// delays, as a level chunk full of animated entities does. Reports nanoseconds per node per
// frame (counter "ns_per_node").

#include <benchmark/benchmark.h>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/sprite.h"
#include "engine/texture.h"

using namespace engine;

// Builds one parent node holding the sprites, steps it headlessly once per iteration, and divides
// the time by the node count. The library may call this function several times while choosing an
// iteration count, so it resets the shared director before and after.
static void BM_StepAnimatedScene(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    Director* d = Director::getInstance();
    d->reset();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    TextureCache::instance().add("bench-box.png", Image(60, 50, {200, 100, 50, 255}));
    Node* map = Node::create();
    scene->addChild(map, 2);
    // Sprites stand 19 units apart; 2,000 of them end at 37,981, short of the wrap at 38,400. The
    // two moves cancel out, so heights don't drift, and cycles of 5.5, 5.6 and 5.7 seconds drift
    // out of step.
    for (int i = 0; i < nodes; ++i) {
        Sprite* s = Sprite::create("bench-box.png");
        s->setPosition(static_cast<float>(i * 19 % 38400), 128);
        map->addChild(s);
        s->runAction(RepeatForever::create(Sequence::create(DelayTime::create(2 + (i % 3) * 0.1),
                                                            MoveBy::create(1, {0, -30}), DelayTime::create(0.5),
                                                            MoveBy::create(1, {0, 30}), DelayTime::create(1))));
    }
    HeadlessDriver driver;
    // One untimed frame keeps first-frame work out of the measurement.
    driver.runFrames(1);
    for (auto _ : state) {
        driver.runFrames(1);
        map->setPositionX(map->getPositionX() - 10);
    }
    // Inverted rate: 100 us a frame over 2,000 nodes gives 50 ns.
    state.counters["ns_per_node"] = benchmark::Counter(static_cast<double>(state.iterations()) * nodes,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    d->reset();
}
BENCHMARK(BM_StepAnimatedScene)->Arg(2000)->Unit(benchmark::kMicrosecond);
