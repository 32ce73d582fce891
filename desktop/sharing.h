#pragma once
// The desktop's share, for the home menu's share button and the result screen's: the session
// so far goes into the data folder as a run file (shared.run, which `kavaroo --watch` shows),
// the screen as it is at the end of that frame beside it as a picture (shared.png), and the
// share text with both paths onto the clipboard where there is one (a window).

#include <functional>
#include <optional>
#include <string>

#include "engine/canvas.h"
#include "engine/texture.h"

namespace desktop {

inline constexpr const char* kSharedPictureFile = "shared.png";

// The platform's share action (shell::PlatformActions): asked during a frame.
void shareToClipboard(const std::string& text);

// The picture a share asked for during the frame that just ran, at most once: the loop draws
// the game's screen (the running scene, without the notices over it) with `draw` and writes
// it. A failed write is logged and told with a notice.
void writeAskedSharePicture(const std::function<engine::Image(const std::function<void(engine::Canvas&)>&)>& draw);

}  // namespace desktop
