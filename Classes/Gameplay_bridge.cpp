// The stick bridge over the gaps too wide to jump. Reaching a stick zone takes the jump away
// and shows the bridge button; holding it grows a stick upright at the edge of the gap,
// letting go drops it across, and a marker beyond the gap gives the jump back. One zone at a
// time, one stick per zone: the button goes when it is released.

#include "Gameplay.h"
#include "engine/actions.h"
#include "engine/log.h"

using namespace engine;

namespace {
// The hero's boxes, from the lower-left corner of its box.
constexpr float kZoneBoxWidth = 80, kZoneBoxHeight = 150;
constexpr float kMarkerBoxWidth = 70, kMarkerBoxHeight = 154;
constexpr float kStickFootDrop = 13;  // the stick stands this far below the zone's height
constexpr double kDropSeconds = 0.5;
constexpr float kBridgeButtonScale = 1.4f;
constexpr double kButtonGlowSeconds = 0.35;
const Vec2 kHintPosition{860, 290};
constexpr double kBurnDelay = 0.5, kBurnSeconds = 0.5;
}  // namespace

void Gameplay::step_stick_zones() {
    if (in_stick_zone) return;  // one zone at a time
    const Rect h = hero->getBoundingBox();
    const Rect zoneBox(h.getMinX(), h.getMinY(), kZoneBoxWidth, kZoneBoxHeight);
    for (size_t i = 0; i < stick_zone_x.size(); ++i) {
        if (!map_line(stick_zone_x[i], stick_zone_y[i], stick_zone_width[i]).intersectsRect(zoneBox)) continue;
        enter_stick_zone(i);
        return;
    }
}

void Gameplay::enter_stick_zone(size_t index) {
    // The stick stands at the right end of the zone, in the chunk map's coordinates.
    stick_base_x = static_cast<float>(stick_zone_x[index] + stick_zone_width[index]);
    stick_base_y = static_cast<float>(stick_zone_y[index]);
    in_stick_zone = true;
    jump_button->setEnabled(false);
    // A new zone starts with no stick: a stick let go before it grows is judged 0 long,
    // never by the length of the last zone's stick.
    stick_length = 0;

    if (!bridge_hint_shown) {
        bridge_hint_shown = true;
        bridge_popup = Sprite::create("popup.png");
        bridge_popup->setAnchorPoint({0, 0});
        bridge_popup->setPosition(kHintPosition);
        addChild(bridge_popup, 2);
    }

    bridge_button = Button::create("bridge.png");
    bridge_button->setScale(kBridgeButtonScale);
    bridge_button->setAnchorPoint({0.5f, 0});
    bridge_button->setPosition(kBridgeButtonPosition);
    addChild(bridge_button, 2);

    Sprite* glow = Sprite::create("glow1.png");
    const Size button = bridge_button->getContentSize();
    glow->setPosition(button.width / 2, button.height / 2);
    bridge_button->addChild(glow, -1);
    auto show = [glow](const char* file) { return CallFunc::create([glow, file] { glow->setTexture(file); }); };
    glow->runAction(RepeatForever::create(Sequence::create(DelayTime::create(kButtonGlowSeconds), show("glow2.png"),
                                                           DelayTime::create(kButtonGlowSeconds), show("glow1.png"))));

    bridge_button->addTouchEventListener([this](Button*, Button::TouchEventType t) { on_bridge_touch(t); });
}

void Gameplay::on_bridge_touch(Button::TouchEventType type) {
    switch (type) {
        case Button::TouchEventType::BEGAN:
            bridge_held = true;
            if (!bridge_stick) {
                // Upright at the edge of the gap; it scrolls with the chunk.
                bridge_stick = Sprite::create("line.png");
                bridge_stick->setAnchorPoint({0.5f, 0});
                bridge_stick->setPosition(stick_base_x, stick_base_y - kStickFootDrop);
                chunk_map->addChild(bridge_stick, 2);
            }
            break;
        case Button::TouchEventType::ENDED:
        case Button::TouchEventType::CANCELED:
            bridge_held = false;
            if (!bridge_stick) break;
            // Down to the right of its foot; the button goes, so the stick cannot grow again.
            bridge_stick->runAction(RotateBy::create(kDropSeconds, 90));
            bridge_button->removeFromParentAndCleanup(true);
            bridge_button = nullptr;
            if (bridge_popup) {
                bridge_popup->removeFromParentAndCleanup(true);
                bridge_popup = nullptr;
            }
            break;
        case Button::TouchEventType::MOVED:
            break;
    }
}

// A stick let go before its first growth frame keeps the 0 its zone started with.
void Gameplay::step_stick_growth() {
    if (!bridge_held || !bridge_stick) return;
    float scale = bridge_stick->getScaleY();
    if (!runner::grow_stick(scale)) return;
    bridge_stick->setScaleY(scale);
    stick_length = runner::stick_length_at(scale);
}

// Upright or lying, a stick that touches a fire stick burns and the run ends. The scan goes
// on: a second fire stick met in the same frame starts the same burn again.
void Gameplay::step_stick_burn() {
    if (!bridge_stick) return;
    for (Sprite* firestick : firesticks) {
        if (!firestick) continue;  // cleared
        // Both are children of the chunk map: their boxes share its coordinates.
        if (!bridge_stick->getBoundingBox().intersectsRect(firestick->getBoundingBox())) continue;
        log("fireeeeeeeeeeestickk");
        gameover_done();
        unscheduleUpdate();
        Sprite* stick = bridge_stick;
        stick->runAction(Sequence::create(DelayTime::create(kBurnDelay), CallFunc::create([stick] {
                                              stick->setTexture("rope.png");
                                              stick->setScaleY(1.0f);
                                          }),
                                          ScaleTo::create(kBurnSeconds, 1.0f, 0.0f),
                                          CallFunc::create([this] { burn_fall(); })));
    }
}

// The first marker met leaves the zone; the rest wait for the next one.
void Gameplay::step_jump_restore_markers() {
    if (!in_stick_zone) return;
    const Rect h = hero->getBoundingBox();
    const Rect heroBox(h.getMinX(), h.getMinY(), kMarkerBoxWidth, kMarkerBoxHeight);
    for (Sprite* marker : jump_restore_markers) {
        if (!entity_box(marker, -16, 0, 64, 100).intersectsRect(heroBox)) continue;
        in_stick_zone = false;
        jump_button->setEnabled(true);
        if (bridge_stick) {
            bridge_stick->removeFromParentAndCleanup(true);
            bridge_stick = nullptr;
        }
        return;
    }
}

// A chunk that ends while its zone is on ends the zone as a marker would: the jump comes
// back and the button (held or not) and the hint go, so the next chunk is not played with
// its jump taken away. The stick leaves with the old map.
void Gameplay::leave_stick_zone_with_chunk() {
    if (!in_stick_zone) return;
    in_stick_zone = false;
    bridge_held = false;
    if (!is_game_over) jump_button->setEnabled(true);
    if (bridge_button) {
        bridge_button->removeFromParentAndCleanup(true);
        bridge_button = nullptr;
    }
    if (bridge_popup) {
        bridge_popup->removeFromParentAndCleanup(true);
        bridge_popup = nullptr;
    }
}
