#pragma once
// The desktop plays the part of the app's Java activity: it loads the game (the launch hook),
// forwards its lifecycle to the native methods, offers the static methods the game calls
// ("callShare", "rateMe") and pauses the audio around the background.

#include "engine/types.h"
#include "options.h"

namespace desktop {

class DesktopActivity {
public:
    explicit DesktopActivity(const Options& options) : options_(options) {}
    // Creates the application with the window's frame size in pixels and runs its launch.
    void launch(engine::Size frameSize);
    // The window was minimised or lost focus / came back.
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return background_; }
    // The program ends: the activity's last lifecycle events.
    void finish();

private:
    const Options& options_;
    bool launched_ = false;
    bool background_ = false;
    bool finished_ = false;
};

}  // namespace desktop
