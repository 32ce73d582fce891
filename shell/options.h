#pragma once
// The kavaroo program's command line.

#include <stdexcept>
#include <string>
#include <vector>

namespace shell {

struct Screenshot {
    unsigned long long frame = 0;
    std::string file;
};

struct Options {
    bool headless = false;
    long long frames = -1;  // -1: until the game ends (or the window closes)
    std::string start;      // splash, home, runner, result; empty: as the launch does
    std::string inputFile;
    std::string recordFile;  // the session written as a run file
    std::string verifyFile;  // a run file played headless and checked, nothing else
    std::string watchFile;   // a run file shown in the window
    std::string injectFile;  // hidden, for tests: device events for the window's event queue
    std::vector<Screenshot> screenshots;
    std::string dataDir;
    // The leaderboard server ("http://127.0.0.1:8640"); empty: offline, the boards kept locally.
    std::string server;
    std::string assetsDir;
    unsigned long long seed = 1;  // the clock's when not given (main picks it)
    bool seedGiven = false;
    // --screen WxH: the phone screen's size in pixels; 0 x 0: the window's 16:9 area
    // (1280 x 720 headless).
    int screenWidth = 0, screenHeight = 0;
    // What draws the window: "software" (the engine's own renderer, its frame shown through
    // the window's surface; no GPU needed, nothing shown again while the screen stands still)
    // or "sdl" (an SDL renderer, a GPU where the machine has one).
    std::string renderer = "software";
    bool log = false;
    bool summary = false;
    bool noAds = false;
    bool autoplay = false;  // the player bot plays until a touch or key of the player
    // The soak: the bot plays with a mistake now and then (so runs end) and abandons some runs
    // with the replay button; at exit a line gives the resident memory at 10 %, 50 % and 100 %
    // of --frames and the simulation step's times.
    bool soak = false;
    bool fairness = false;  // print how much slack each obstacle of each chunk leaves, then quit
    bool help = false;
};

// A wrong command line; the program prints the message and exits with code 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Options parseOptions(const std::vector<std::string>& args);

struct ScreenSize {
    int width = 0, height = 0;  // pixels
};
// --screen's size when it was given, or `otherwise`.
ScreenSize screenSizeOr(const Options& options, ScreenSize otherwise);
const char* usageText();

}  // namespace shell
