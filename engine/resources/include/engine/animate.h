#pragma once
// Frame animations: a sprite showing the frames of an animation one after another, as an
// action of the set in engine/actions.h. Durations are in seconds.

#include <memory>
#include <vector>

#include "engine/actions.h"
#include "engine/sprite_frame.h"

namespace engine {

class Sprite;

// Frames shown one after another, `delay` seconds each.
struct Animation {
    std::vector<SpriteFramePtr> frames;
    double delayPerUnit = 0.1;
    static Animation createWithSpriteFrames(std::vector<SpriteFramePtr> frames, double delay) {
        return Animation{std::move(frames), delay};
    }
};

// Shows frame i from time i * delay on; ends after the last frame's delay. The target must
// be a Sprite.
class Animate : public ActionInterval {
public:
    static std::unique_ptr<Animate> create(Animation animation);
    explicit Animate(Animation animation);
    void startWithTarget(Node* target) override;

protected:
    void update(double t) override;

private:
    Animation animation_;
    int shown_ = -1;
    Sprite* sprite_ = nullptr;  // the target; null when a caller broke the rule
};

}  // namespace engine
