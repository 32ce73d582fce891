/*
 * Layers the screen by call order alone: what is drawn later covers what was drawn before.
 */
#include "screen_output.h"

#include "engine/director.h"
#include "pausing.h"
#include "services/overlays.h"

namespace shell {

void drawScreen(engine::Canvas& canvas, bool pauseNotice) {
    engine::Director::getInstance()->drawScene(canvas);
    services::drawServiceOverlays(canvas);
    if (pauseNotice) drawPauseNotice(canvas);
}

}  // namespace shell
