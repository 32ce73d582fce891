// The one notice line above the game: its text while it shows, and its replacement.

#include <gtest/gtest.h>

#include "recording_canvas.h"
#include "services/overlays.h"

using services::test::RecordingCanvas;

namespace {

TEST(NoticeTest, ShowsForThreeSecondsOfDrawnFramesAndANewOneReplacesIt) {
    RecordingCanvas canvas;
    services::showNotice("FIRST");
    for (int frame = 0; frame < 100; ++frame) services::drawServiceOverlays(canvas);
    EXPECT_EQ(services::currentNotice(), "FIRST");

    // The second starts its own three seconds.
    services::showNotice("SECOND");
    int drawn = 0;
    for (int frame = 0; frame < 200; ++frame) {
        canvas.clear();
        services::drawServiceOverlays(canvas);
        if (frame == 178) {
            EXPECT_EQ(services::currentNotice(), "SECOND");
        }
        drawn += canvas.quads().empty() ? 0 : 1;
    }
    EXPECT_EQ(drawn, 180);
    EXPECT_EQ(services::currentNotice(), "");
    // A notice never takes a touch.
    services::showNotice("THIRD");
    EXPECT_FALSE(services::handleServiceOverlayTouch({640, 122}));
    EXPECT_FALSE(services::serviceOverlayCoversScreen());
}

}  // namespace
