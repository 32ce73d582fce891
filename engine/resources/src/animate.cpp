#include "engine/animate.h"

#include <algorithm>
#include <cmath>

#include "engine/assert.h"
#include "engine/sprite.h"

namespace engine {

std::unique_ptr<Animate> Animate::create(Animation animation) {
    return std::make_unique<Animate>(std::move(animation));
}

Animate::Animate(Animation animation)
    : ActionInterval(animation.delayPerUnit * static_cast<double>(animation.frames.size())),
      animation_(std::move(animation)) {}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shown_ = -1;
    sprite_ = dynamic_cast<Sprite*>(target);
    ENGINE_ASSERT(sprite_ != nullptr, "Animate: the target is not a sprite");
}

void Animate::update(double t) {
    const int n = static_cast<int>(animation_.frames.size());
    if (n == 0) return;
    // Frame i shows from time i * delay on; a small epsilon keeps exact boundaries on the
    // later frame despite rounding of the accumulated frame time.
    int index = static_cast<int>(std::floor(t * n + 1e-6));
    index = std::clamp(index, 0, n - 1);
    if (index == shown_) return;
    shown_ = index;
    if (sprite_) sprite_->setSpriteFrame(animation_.frames[index]);
}

}  // namespace engine
