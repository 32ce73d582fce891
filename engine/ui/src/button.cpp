/*
 * Loads up to three frames once, in init, and from then on draw picks among them by the flags that
 * the touch closures set. onEnter puts those closures on a new listener, so a button gets touches
 * only once it has entered a scene. Each closure updates its flags and lastTouch_ before calling
 * out, so a callback reads the state of its own event.
 */
#include "engine/button.h"

#include "control_touch.h"

namespace engine {

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    return makeNode<Button>(normal, pressed, disabled);
}

Button::Button(std::string normal, std::string pressed, std::string disabled)
    : normal_(std::move(normal)), pressed_(std::move(pressed)), disabled_(std::move(disabled)) {
    setAnchorPoint({0.5f, 0.5f});
}

// The normal picture alone sets the content size, which is also the touch area: with an
// originalSize of 100 x 40, hit accepts local points from (0, 0) to (100, 40) whichever frame is
// drawn.
bool Button::init() {
    auto frameOf = [](const std::string& file) -> SpriteFramePtr {
        if (file.empty()) return nullptr;
        return SpriteFrame::wholeTexture(TextureCache::instance().get(file), file);
    };
    normalFrame_ = frameOf(normal_);
    pressedFrame_ = frameOf(pressed_);
    disabledFrame_ = frameOf(disabled_);
    if (normalFrame_) setContentSize(normalFrame_->originalSize);
    return true;
}

bool Button::hit(Vec2 world) const {
    return contentContains(*this, world);
}

void Button::onEnter() {
    Node::onEnter();
    EventListenerTouchOneByOne& listener = renewControlListener(this, listener_);
    listener.onTouchBegan = [this](Touch* t, Event*) {
        if (!enabled_ || !isVisibleInTree() || !hit(t->getLocation())) return false;
        held_ = true;
        pressedNow_ = true;
        lastTouch_ = *t;
        if (touchCallback_) touchCallback_(this, TouchEventType::BEGAN);
        return true;
    };
    listener.onTouchMoved = [this](Touch* t, Event*) {
        lastTouch_ = *t;
        // Sliding off the button drops the highlight and sliding back restores it; held_ stays set
        // throughout.
        pressedNow_ = hit(t->getLocation());
        if (touchCallback_) touchCallback_(this, TouchEventType::MOVED);
    };
    listener.onTouchEnded = [this](Touch* t, Event*) {
        lastTouch_ = *t;
        // Cleared first, so getTouch() is already null inside the ENDED, CANCELED and click
        // callbacks.
        held_ = pressedNow_ = false;
        if (hit(t->getLocation())) {
            if (touchCallback_) touchCallback_(this, TouchEventType::ENDED);
            if (clickCallback_) clickCallback_(this);
        } else if (touchCallback_) {
            touchCallback_(this, TouchEventType::CANCELED);
        }
    };
    listener.onTouchCancelled = [this](Touch* t, Event*) {
        lastTouch_ = *t;
        held_ = pressedNow_ = false;
        if (touchCallback_) touchCallback_(this, TouchEventType::CANCELED);
    };
}

void Button::draw(Canvas& canvas, const Affine& toWorld) const {
    // A missing pressed or disabled picture falls back to the normal one.
    const SpriteFrame* frame = normalFrame_.get();
    if (!enabled_ && disabledFrame_) frame = disabledFrame_.get();
    if (enabled_ && pressedNow_ && pressedFrame_) frame = pressedFrame_.get();
    if (!frame || getOpacity() == 0) return;
    Color3B c = getColor();
    Quad q = makeFrameQuad(*frame, toWorld, {c.r, c.g, c.b, getOpacity()});
    canvas.drawQuads(frame->texture.get(), &q, 1, BlendFunc::ALPHA);
}

}  // namespace engine
