// The hero's box against the entities of the chunk and the water: rabbits are stomped from
// above or kill, spikes, fires and birds kill unless the heart protects, coins of both kinds
// raise the all-time gifts, fire sticks are cleared out of the way, and the heart gives ten
// seconds of protection. Each check walks its list from the start and tests every entry, so
// several entries can act in one frame.

#include <limits>

#include "Gameplay.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/particle_system.h"

using namespace engine;

namespace {
constexpr float kStompHopHeight = 256;
constexpr double kStompHopSeconds = 0.5;
constexpr float kWaterCoinBonus = 20;  // distance
constexpr double kPowerSeconds = 10;
constexpr uint8_t kCoinSparkOpacity = 250;

// An all-time total one higher, held at the largest value the store keeps: a player at the
// top keeps the top rather than wrapping round to a negative total.
int32_t raised_total(int32_t stored) {
    return stored == std::numeric_limits<int32_t>::max() ? stored : stored + 1;
}
}  // namespace

// The check runs before the support step, so it sees is_falling as the previous frame left
// it: a hero on the ground has it false (the rabbit kills), a dropping one true (stomp).
// The hero's box is taken again after a stomp or a death, which change the hero.
void Gameplay::step_rabbit_contact() {
    Rect heroBox = hero->getBoundingBox();
    for (size_t i = 0; i < rabbits.size(); ++i) {
        Sprite* rabbit = rabbits[i];
        if (!rabbit) continue;  // stomped
        if (!entity_box(rabbit, -10, 0, 80, 95).intersectsRect(heroBox)) continue;
        if (is_falling) {
            stomp_rabbit(i);
            heroBox = hero->getBoundingBox();
            continue;
        }
        log("rabitt");
        // A rising hero, or a powered one, passes through unharmed.
        if (!is_powered && !is_jumping) {
            die_by_contact(DeathCause::Rabbit);
            heroBox = hero->getBoundingBox();
        }
    }
}

// The stomp clears is_falling, so a second rabbit met in the same frame kills.
void Gameplay::stomp_rabbit(size_t index) {
    Sprite* rabbit = rabbits[index];
    play_effect("sound/jumponrabbit.mp3");
    hero->stopAllActions();
    is_falling = false;
    is_jumping = false;
    hero->setTexture("hero.png");
    // A demo run counts nothing: the stored totals are the player's.
    if (!demo) Rabbit_count = raised_total(stored_count("Rabbitkilled"));

    Sprite* star = Sprite::create("star-rabbit1.png");
    star->setAnchorPoint({0.5f, 0});
    star->setPosition(rabbit->getPosition());
    chunk_map->addChild(star);

    // A hop in place; the jump button is refused while it runs.
    auto hop = JumpBy::create(kStompHopSeconds, {0, 0}, kStompHopHeight, 1);
    hop->setTag(kBounceTag);
    hero->runAction(std::move(hop));

    // The star twinkles, fades and goes, one change every 0.1 s (0.8 s in all).
    auto picture = [star](const char* file) { return CallFunc::create([star, file] { star->setTexture(file); }); };
    auto opacity = [star](uint8_t value) { return CallFunc::create([star, value] { star->setOpacity(value); }); };
    auto wait = [] { return DelayTime::create(0.1); };
    star->runAction(Sequence::create(wait(), picture("star-rabbit2.png"), wait(), picture("star-rabbit1.png"), wait(),
                                     picture("star-rabbit2.png"), wait(), picture("star-rabbit1.png"), wait(),
                                     opacity(100), wait(), opacity(80), wait(), opacity(50), wait(), opacity(30),
                                     RemoveSelf::create()));

    rabbit->removeFromParentAndCleanup(true);
    rabbits[index] = nullptr;
    if (demo) return;
    rabbit_store->setIntegerForKey("Rabbitkilled", Rabbit_count);
    rabbit_store->flush();
}

// NOTE: a taken coin's entry is erased and the scan goes on at the next index, so the coin
// that moved into the erased place is only tested in the next frame.
void Gameplay::step_coin_pickup() {
    const Rect heroBox = hero->getBoundingBox();
    for (size_t i = 0; i < coins.size(); ++i) {
        Sprite* coin = coins[i];
        if (!entity_box(coin, -21, -30, 43, 61).intersectsRect(heroBox)) continue;
        const Vec2 kept = coin->getPosition();
        coin->removeFromParentAndCleanup(true);
        coins.erase(coins.begin() + static_cast<std::ptrdiff_t>(i));
        ParticleSystemQuad* spark = ParticleSystemQuad::create(kCoinSparkList);
        spark->setPosition(kept);
        spark->setOpacity(kCoinSparkOpacity);
        chunk_map->addChild(spark);
        take_gift();
    }
}

// Both kinds of coin: the total is read back from the store, raised, shown, stored and
// flushed at once, so no coin is lost whatever happens to the run afterwards.
void Gameplay::take_gift() {
    play_effect("sound/berry_collect.mp3");
    if (demo) return;  // the bot's berries are not the player's
    gifts = raised_total(stored_count("cheerys"));
    show_count(gifts_label, gifts);
    gifts_store->setIntegerForKey("cheerys", gifts);
    gifts_store->flush();
}

// The hero's box is taken again after a death, which moves the hero.
void Gameplay::step_deadly(const std::vector<Sprite*>& entities, const Rect& box, DeathCause cause,
                           const char* touchLog, const char* deathLog) {
    Rect heroBox = hero->getBoundingBox();
    for (Sprite* entity : entities) {
        if (!entity_box(entity, box.origin.x, box.origin.y, box.size.width, box.size.height).intersectsRect(heroBox))
            continue;
        if (touchLog) log("%s", touchLog);
        if (is_powered) continue;
        if (deathLog) log("%s", deathLog);
        die_by_contact(cause);
        heroBox = hero->getBoundingBox();
    }
}

void Gameplay::step_spikes() {
    step_deadly(spikes, Rect(-5, 0, 60, 50), DeathCause::Spikes, nullptr, "spikes");
}

void Gameplay::step_fires() {
    step_deadly(fires, Rect(10, 0, 32, 64), DeathCause::Fire, "fireeeeeeeeeeee", nullptr);
}

// The clearing box lies 160 left of the fire stick, so it goes just before the hero walks
// into it; fire sticks only matter to the bridge stick.
void Gameplay::step_firestick_clearing() {
    const Rect heroBox = hero->getBoundingBox();
    for (Sprite*& firestick : firesticks) {
        if (!firestick) continue;
        if (!entity_box(firestick, -160, 0, 50, 64).intersectsRect(heroBox)) continue;
        firestick->removeFromParentAndCleanup(true);
        firestick = nullptr;
    }
}

// The bird box is only 30 high and the hero's box follows its picture: ducking passes under
// the birds flying at duck height.
void Gameplay::step_birds() {
    step_deadly(birds, Rect(-15, 0, 60, 30), DeathCause::Bird, "birddddddddd", nullptr);
}

void Gameplay::step_water_coin_pickup() {
    const Rect heroBox = hero->getBoundingBox();
    for (Sprite*& coin : water_coins) {
        if (!coin) continue;  // taken
        if (!entity_box(coin, -25, 0, 50, 60).intersectsRect(heroBox)) continue;
        coin->removeFromParentAndCleanup(true);
        coin = nullptr;
        take_gift();
        distance += kWaterCoinBonus;
        Miles = static_cast<int32_t>(distance);
        show_count(miles_label, Miles - takeover_miles);
    }
}

// The power's timer runs on the first background tile, which never moves and whose actions
// nothing stops: stomps, bumps and game over stop the hero's actions, not the power.
void Gameplay::step_heart_pickup() {
    if (!heart_pickup || is_powered) return;
    if (!entity_box(heart_pickup, 0, 0, 100, 100).intersectsRect(hero->getBoundingBox())) return;
    is_powered = true;
    hero_glow = Sprite::create("glow.png");
    hero_glow->setAnchorPoint({0.5f, 0});
    hero_glow->setPosition(hero->getContentSize().width / 2, 0);
    hero->addChild(hero_glow, -1);  // behind the hero
    heart_pickup->removeFromParentAndCleanup(true);
    heart_pickup = nullptr;
    log("power true");
    bg_tiles[0][0]->runAction(
        Sequence::create(DelayTime::create(kPowerSeconds), CallFunc::create([this] { power_off(); })));
}

void Gameplay::power_off() {
    is_powered = false;
    log("pos x maptile %f", chunk_map->getPositionX());
    if (hero_glow) hero_glow->removeFromParentAndCleanup(true);
    hero_glow = nullptr;
}
