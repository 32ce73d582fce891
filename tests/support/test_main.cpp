// The main of the test programs: the resources' SDL backend installed first, as the game's
// programs install it, so that labels are measured and pictures decoded as they are there.

#include <gtest/gtest.h>

#include "engine/sdl_resources.h"

int main(int argc, char** argv) {
    engine::installSdlResources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
