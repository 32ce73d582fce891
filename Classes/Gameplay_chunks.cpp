// The level chunk builder: one tiled map per chunk, its heart, and the entities and
// rectangles read from its ten object groups.

#include "ChunkLayout.h"
#include "Gameplay.h"
#include "WorldMargins.h"
#include "engine/actions.h"
#include "engine/animate.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/random.h"

using namespace engine;

namespace {
const char* const kRabbitSheet = "rabbit.plist";
const char* const kFireSheet = "fires.plist";
const char* const kBirdSheet = "bird.plist";

// Cuts the six characters of ".plist" and adds ".png", so "rabbit.plist" gives "rabbit.png". The
// sheet name must therefore end in ".plist", with its texture named alike.
std::string sheetTexture(const char* plist) {
    std::string name(plist);
    return name.substr(0, name.size() - 6) + ".png";
}

// The map of level chunk 1 to 4.
std::string chunkMapFile(int32_t index) {
    return "platform" + std::to_string(index) + ".tmx";
}

std::unique_ptr<Action> loopFrames(const std::vector<SpriteFramePtr>& frames, double delay) {
    return RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, delay)));
}
}  // namespace

// The sprites of the largest chunk's objects, made now: the first switch takes them ready.
void Gameplay::make_chunk_spares() {
    for (const char* sheet : {kRabbitSheet, kFireSheet, kBirdSheet})
        SpriteFrameCache::instance().addSpriteFramesWithFile(sheet, sheetTexture(sheet));
    std::vector<std::shared_ptr<const ChunkLayout>> chunks;
    for (int32_t index = 1; index <= 4; ++index)
        chunks.push_back(ChunkLayout::of(TmxDocument::load(chunkMapFile(index))));
    chunk_spares.aimAt(chunks);
    chunk_spares.topUp(SIZE_MAX);
}

void Gameplay::prefetch_chunk_maps() {
    // The places of each map's objects are read on the parsing worker too.
    TmxDocument::prefetch({chunkMapFile(1), chunkMapFile(2), chunkMapFile(3), chunkMapFile(4)},
                          [](const std::shared_ptr<const TmxDocument>& doc) { ChunkLayout::of(doc); });
}

void Gameplay::clear_lists() {
    stick_too_short = false;
    leave_stick_zone_with_chunk();
    bridge_stick = nullptr;  // a child of the old map: it leaves with it
    rabbits.clear();
    rabbit_awake.clear();
    birds.clear();
    bird_awake.clear();
    fires.clear();
    spikes.clear();
    coins.clear();
    ground_x.clear(), ground_y.clear(), ground_width.clear();
    upper_x.clear(), upper_y.clear(), upper_width.clear();
    stick_zone_x.clear(), stick_zone_y.clear(), stick_zone_width.clear();
    jump_restore_markers.clear();
    fire_frames.clear();
    firesticks.clear();
}

// Loads the sheet (once) and gathers its frames of `range` into `frames` unless they are
// there already: the rabbit and bird lists live as long as the scene, so they are filled
// once rather than growing with every chunk.
void Gameplay::gather_frames(std::vector<SpriteFramePtr>& frames, const char* sheet, runner::FrameRange range) {
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    cache.addSpriteFramesWithFile(sheet, sheetTexture(sheet));
    if (!frames.empty()) return;
    for (int i = range.first; i <= range.last; ++i) {
        std::string name = std::to_string(i) + ".png";
        SpriteFramePtr frame = cache.getSpriteFrameByName(name);
        if (!frame) throw AssetError(sheet, "has no frame '" + name + "'");
        frames.push_back(std::move(frame));
        log("frames %d ", i);
    }
}

void Gameplay::make_heart() {
    heart_pickup = Sprite::create("heart1.png");
    heart_pickup->setAnchorPoint({0, 0});
    // In the chunk map's coordinates; chunks 3 and 4 share the last place.
    Vec2 place = chunk_index == 1 ? Vec2{10240, 448} : chunk_index == 2 ? Vec2{11520, 448} : Vec2{10624, 448};
    heart_pickup->setPosition(place);
    chunk_map->addChild(heart_pickup, 0);
    auto show = [this](const char* picture) {
        return CallFunc::create([this, picture] {
            // Tested when the step runs, because step_heart_pickup sets the pointer to null once
            // the heart is taken.
            if (heart_pickup) heart_pickup->setTexture(picture);
        });
    };
    heart_pickup->runAction(RepeatForever::create(
        Sequence::create(show("heart2.png"), DelayTime::create(0.2), show("heart3.png"), DelayTime::create(0.2),
                         show("heart4.png"), DelayTime::create(0.2), show("heart1.png"), DelayTime::create(0.2))));
}

void Gameplay::draw_images() {
    clear_lists();
    if (Miles < 600) {
        chunk_index = randomInt(1, 3);
    } else if (Miles < 1600) {
        chunk_index = 4;
    } else {
        chunk_index = randomInt(2, 4);
    }
    const std::string mapFile = chunkMapFile(chunk_index);
    chunk_map = TMXTiledMap::create(mapFile);
    chunk_map->setPosition(next_chunk_x, 0);
    addChild(chunk_map, 2);
    // The ground goes on down into a taller screen's margin; the run's first chunk, with no
    // water before it, also on to the left into a wider screen's.
    if (TMXLayer* ground = chunk_map->getLayer("ground"))
        ground->setEdgeReach(next_chunk_x == 0 ? margins::kReach : 0, margins::kReach);
    make_heart();

    // Each group's objects are named "1" to "n"; a missing one reads as all zeros.
    const std::shared_ptr<const ChunkLayout> layout = ChunkLayout::of(chunk_map->sharedDocument());
    using Place = ChunkLayout::Place;
    auto eachObject = [&](ChunkLayout::Group group, const auto& make) {
        const ChunkLayout::GroupPlaces& places = layout->groups[group];
        if (!places.present)
            throw AssetError(mapFile, std::string("has no object group '") + ChunkLayout::kGroupNames[group] + "'");
        int n = 0;
        for (const Place& object : places.objects) make(++n, object);
    };
    auto place = [&](Sprite* s, const Place& object, Vec2 anchor, int z) {
        s->setAnchorPoint(anchor);
        s->setPosition(static_cast<float>(object.x), static_cast<float>(object.y));
        chunk_map->addChild(s, z);
        return s;
    };
    auto rectangle = [](const Place& object, std::vector<int32_t>& xs, std::vector<int32_t>& ys,
                        std::vector<int32_t>& widths) {
        xs.push_back(object.x);
        ys.push_back(object.y);
        widths.push_back(object.width);
    };

    eachObject(ChunkLayout::Rabbits, [&](int n, const Place& object) {
        log("3333 %d ", n);
        gather_frames(rabbit_frames, kRabbitSheet, runner::kRabbitFrames);
        Sprite* rabbit = place(chunk_spares.take(ChunkSpares::Rabbit), object, {0.5f, 0}, 0);
        rabbit->runAction(loopFrames(rabbit_frames, 0.1));
        rabbits.push_back(rabbit);
        rabbit_awake.push_back(0);
    });
    // Fires and fire sticks are the same animated flame, in their own lists.
    auto flame = [&](std::vector<Sprite*>& list) {
        return [&](int n, const Place& object) {
            log("2222 %d ", n);
            log("3333 %d ", n);
            gather_frames(fire_frames, kFireSheet, runner::kFireFrames);
            Sprite* fire = place(chunk_spares.take(ChunkSpares::Fire), object, {0.5f, 0}, -1);
            fire->runAction(loopFrames(fire_frames, 0.05));
            list.push_back(fire);
        };
    };
    eachObject(ChunkLayout::Fire, flame(fires));
    eachObject(ChunkLayout::Coins, [&](int n, const Place& object) {
        Sprite* coin = place(chunk_spares.take(ChunkSpares::Coin), object, {0.5f, 0.5f}, 0);
        coin->setTag(n);
        coins.push_back(coin);
    });
    eachObject(ChunkLayout::Ground,
               [&](int, const Place& object) { rectangle(object, ground_x, ground_y, ground_width); });
    eachObject(ChunkLayout::Birds, [&](int, const Place& object) {
        gather_frames(bird_frames, kBirdSheet, runner::kBirdFrames);
        Sprite* bird = place(chunk_spares.take(ChunkSpares::Bird), object, {0.5f, 0}, 3);
        bird->runAction(loopFrames(bird_frames, 0.1));
        birds.push_back(bird);
        bird_awake.push_back(0);
    });
    eachObject(ChunkLayout::Spikes, [&](int, const Place& object) {
        Sprite* spike = place(chunk_spares.take(ChunkSpares::Spike), object, {0.5f, 0}, -1);
        spike->runAction(RepeatForever::create(Sequence::create(DelayTime::create(2), MoveBy::create(1, {0, -30}),
                                                                DelayTime::create(0.5), MoveBy::create(1, {0, 30}),
                                                                DelayTime::create(1))));
        spikes.push_back(spike);
    });
    eachObject(ChunkLayout::Upper, [&](int, const Place& object) { rectangle(object, upper_x, upper_y, upper_width); });
    eachObject(ChunkLayout::StickZones,
               [&](int, const Place& object) { rectangle(object, stick_zone_x, stick_zone_y, stick_zone_width); });
    eachObject(ChunkLayout::JumpMarkers, [&](int, const Place& object) {
        Sprite* marker = place(chunk_spares.take(ChunkSpares::Spike), object, {0.5f, 0}, 1);
        marker->setOpacity(0);
        jump_restore_markers.push_back(marker);
    });
    eachObject(ChunkLayout::FireSticks, flame(firesticks));
}
