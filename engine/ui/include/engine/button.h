#pragma once
// A button made from picture files: a normal picture and optional pressed and disabled ones
// (an empty name means none). An enabled, visible button (with visible ancestors) claims a
// touch that begins inside its bounding box and swallows it; a disabled or hidden one claims
// nothing, so the touch reaches the listeners below. It reports began, moved, ended and
// cancelled to its touch closure and calls its click closure on an end inside it.

#include <functional>
#include <memory>
#include <string>

#include "engine/events.h"
#include "engine/sprite.h"

namespace engine {

class Button : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Button* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Button* sender)>;

    // Throws AssetError when a named picture does not exist.
    static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "");
    Button(std::string normal, std::string pressed, std::string disabled);
    bool init() override;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isHighlighted() const { return pressedNow_; }
    void addTouchEventListener(TouchCallback cb) { touchCallback_ = std::move(cb); }
    void addClickEventListener(ClickCallback cb) { clickCallback_ = std::move(cb); }
    const std::string& getNormalPicture() const { return normal_; }
    // The touch that began on this button, while it is held.
    const Touch* getTouch() const { return held_ ? &lastTouch_ : nullptr; }

    void onEnter() override;
    void draw(Canvas& canvas, const Affine& toWorld) const override;

private:
    bool hit(Vec2 world) const;
    std::string normal_, pressed_, disabled_;
    SpriteFramePtr normalFrame_, pressedFrame_, disabledFrame_;
    bool enabled_ = true;
    bool held_ = false;
    bool pressedNow_ = false;
    Touch lastTouch_{0, {}};
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    std::shared_ptr<EventListenerTouchOneByOne> listener_;
};

}  // namespace engine
