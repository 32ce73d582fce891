#pragma once
// How fast a watched run plays in the window: at its own speed to begin with; Space or P pauses
// and plays on, Right doubles the speed (up to 16 times), Left halves it (down to a quarter),
// and N or '.' steps one frame while paused. The window's loop spends real time times rate()
// in frames, and one frame more for each step taken.

#include <algorithm>
#include <string>

namespace desktop {

class WatchPace {
public:
    enum class Key { PauseOrPlay, Faster, Slower, Step };
    static constexpr double kSlowest = 0.25, kFastest = 16;

    // What the player is told of the change (a notice), or empty when nothing changed.
    std::string press(Key key) {
        switch (key) {
            case Key::PauseOrPlay:
                paused_ = !paused_;
                return paused_ ? "PAUSED - SPACE PLAYS ON, N STEPS A FRAME" : speedText();
            case Key::Faster:
                if (speed_ >= kFastest) return {};
                speed_ = std::min(speed_ * 2, kFastest);
                return speedText();
            case Key::Slower:
                if (speed_ <= kSlowest) return {};
                speed_ = std::max(speed_ / 2, kSlowest);
                return speedText();
            case Key::Step:
                if (!paused_) return {};
                ++steps_;
                return {};
        }
        return {};
    }
    // Frames of play a second of real time is worth now.
    double rate() const { return paused_ ? 0 : speed_; }
    bool paused() const { return paused_; }
    void pause() { paused_ = true; }
    // A frame stepped while paused, once.
    bool takeStep() {
        if (steps_ == 0) return false;
        --steps_;
        return true;
    }

private:
    std::string speedText() const {
        const int tenths = static_cast<int>(speed_ * 100 + 0.5);
        return "SPEED X" + (tenths % 100 == 0 ? std::to_string(tenths / 100)
                                              : "0." + std::to_string(tenths % 100 == 50 ? 5 : tenths % 100));
    }
    double speed_ = 1;
    bool paused_ = false;
    int steps_ = 0;
};

}  // namespace desktop
