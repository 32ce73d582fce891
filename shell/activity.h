#pragma once
// The program plays the part of the app's Java activity: it loads the game (the launch hook),
// forwards its lifecycle to the native methods, offers the static methods the game calls
// ("callShare", "shareRun", "rateMe", "watchBestRun") and pauses the audio around the background. What sharing and
// rating do is the platform's: the desktop uses its clipboard, the browser its share sheet.

#include <functional>
#include <string>

#include "engine/types.h"
#include "options.h"

namespace shell {

// What a platform does for the game's share, rate and watch buttons. Any may be left empty:
// the activity then shows a notice saying what a phone would have done (and without both watch
// actions the home menu shows no watch button).
struct PlatformActions {
    std::function<void(const std::string& text)> share;  // hand the share text on
    // The result screen's share: the text with the run just played as a run file, where the
    // platform hands on files (empty: as share).
    std::function<void(const std::string& text)> shareRun;
    std::function<void()> rate;  // the game's store page
    // The home menu's "watch your best run": whether there is one this build can show, and
    // showing it (the platform comes back to the home menu at its end).
    std::function<bool()> bestRunToWatch;
    std::function<void()> watchBestRun;
};

// The text the share button hands on.
inline constexpr const char* kShareText = "Kavaroo, the jungle runner: how far can you run?";

class Activity {
public:
    // `options` must outlive the activity.
    explicit Activity(const Options& options, PlatformActions actions = {})
        : options_(options), actions_(std::move(actions)) {}
    ~Activity();
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;
    // Creates the application with the screen's frame size in pixels and runs its launch.
    void launch(engine::Size frameSize);
    // The window was minimised or lost focus, the tab hidden / came back.
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return background_; }
    // The program ends: the activity's last lifecycle events.
    void finish();

private:
    const Options& options_;
    PlatformActions actions_;
    bool launched_ = false;
    bool background_ = false;
    bool finished_ = false;
};

}  // namespace shell
