// The keyboard shortcuts press the runner's real controls: Enter holds the bridge button the
// game shows, and the jump key does nothing while the jump button is disabled, as a finger
// on that button would not.

#include <gtest/gtest.h>

#include "engine/log.h"
#include "input_feed.h"
#include "live_input.h"
#include "program_runner.h"
#include "runner_session.h"

using namespace desktop;

namespace {
SDL_Event key(bool down, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    return e;
}
}  // namespace

TEST(Shortcuts, EnterHoldsTheBridgeButtonAndTheJumpKeyIsDeadWhileTheJumpButtonIsDisabled) {
    desktoptest::TempDir dir;
    engine::Log::instance().clear();
    scenarios::RunnerSession session(KAVAROO_ASSETS_DIR, dir.path().string(), 11);
    Gameplay* game = session.startRun();
    session.frames(1);
    // The hero in the first stick zone of the chunk.
    ASSERT_FALSE(game->stick_zone_x.empty());
    game->chunk_map->setPositionX(game->hero->getPositionX() - static_cast<float>(game->stick_zone_x[0] + 100));
    session.frames(1);
    ASSERT_NE(game->bridge_button, nullptr);
    ASSERT_FALSE(game->jump_button->isEnabled());

    shell::InputFeed feed;
    LiveInput input(feed, [](float fx, float fy) { return engine::Vec2{fx * 1280, 720 - fy * 720}; });
    input.setWindowSize(1280, 720);
    input.handle(key(true, SDLK_SPACE));
    feed.runFrame();
    input.handle(key(false, SDLK_SPACE));
    feed.runFrame();
    EXPECT_FALSE(game->is_jumping);
    EXPECT_EQ(engine::Log::instance().count("preeeeeeee"), 0);

    input.handle(key(true, SDLK_RETURN));
    feed.runFrame();
    EXPECT_TRUE(game->bridge_held);
    ASSERT_NE(game->bridge_stick, nullptr);
    for (int i = 1; i < 60; ++i) feed.runFrame();
    input.handle(key(false, SDLK_RETURN));
    feed.runFrame();
    EXPECT_FALSE(game->bridge_held);
    EXPECT_EQ(game->bridge_button, nullptr);
    EXPECT_EQ(game->stick_length, 389);  // 60 frames of growth
}
