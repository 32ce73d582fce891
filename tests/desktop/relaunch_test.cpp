// The command lines of the home menu's "watch your best run": the player's data folder,
// assets, renderer, screen, ads and log go on to the watch and back to the menu; what made the
// launch play what it did does not.

#include "relaunch.h"

#include <gtest/gtest.h>

using desktop::backToMenuArgs;
using desktop::watchBestRunArgs;
using Words = std::vector<std::string>;

TEST(Relaunch, TheWatchAndTheMenuKeepThePlayersOptionsAndNothingOfTheLaunch) {
    struct Case {
        const char* name;
        Words args;
        Words kept;
    };
    const Case cases[] = {
        {"a bare launch", {}, {}},
        {"the player's folder and looks",
         {"--data-dir", "d", "--renderer", "sdl", "--screen", "915x412", "--no-ads", "--log", "--assets", "a"},
         {"--data-dir", "d", "--renderer", "sdl", "--screen", "915x412", "--no-ads", "--log", "--assets", "a"}},
        // A value that reads like a kept option is the dropped option's value, and goes with it.
        {"what the launch played",
         {"--seed", "7", "--start", "runner", "--record", "--data-dir", "--input", "i.txt", "--frames", "60",
          "--screenshot", "5:x.png", "--autoplay", "--summary", "--data-dir", "d"},
         {"--data-dir", "d"}},
        {"an option of the player's this list does not know, with its value",
         {"--server", "http://127.0.0.1:8640/", "--seed", "3"},
         {"--server", "http://127.0.0.1:8640/"}},
        {"a watch going back",
         {"--data-dir", "d", "--watch", "d/best.run", "--back-to-menu", "--inject-events", "e.txt",
          "--relaunch-args-to", "next.txt"},
         {"--data-dir", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Words watch = c.kept, menu = c.kept;
        watch.insert(watch.end(), {"--watch", "d/best.run", "--back-to-menu"});
        menu.insert(menu.end(), {"--start", "home"});
        EXPECT_EQ(watchBestRunArgs(c.args, "d/best.run"), watch);
        EXPECT_EQ(backToMenuArgs(c.args), menu);
    }
}
