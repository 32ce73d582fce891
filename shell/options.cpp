/*
 * Turns the command line into an Options value in one pass, then checks the combinations that no
 * single option can judge. Small helpers read the counts, the screen size and the screenshot
 * names. Whatever is wrong throws UsageError from the spot that finds it, so a caller gets either
 * complete options or none. An option given twice keeps its last value, except --screenshot, which
 * adds to a list.
 */
#include "options.h"

#include <cctype>
#include <filesystem>
#include <limits>
#include <optional>

#include "SceneTable.h"
#include "engine/decode.h"
#include "engine/number_reader.h"

namespace shell {

namespace {
// Counts beyond `max` are refused, never wrapped (--frames above 2^63 would read as "no limit").
unsigned long long parseCount(const std::string& option, const std::string& value,
                              unsigned long long max = std::numeric_limits<unsigned long long>::max()) {
    // Digits only: the number reader allows blanks around a number in files, a command line
    // does not (' 5' is a slip, not five).
    std::optional<uint64_t> n;
    // An empty value passes the digit search, since there is no character to find, so it is tested
    // by itself. A sign is no digit either: '-1' and '+5' are both refused.
    if (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos)
        n = engine::readUnsigned(value, max);
    // Empty both when the text was not plain digits and when the reader found the number beyond
    // `max`; one message covers the two.
    if (!n) {
        throw UsageError(option + " needs a whole number from 0 to " + std::to_string(max) + ", not '" + value + "'");
    }
    // For --frames `max` is the largest long long, so the caller's cast loses nothing and no given
    // count can turn into the negative value that means no limit.
    return *n;
}

// "2400x1080": a screen of at least one pixel each way, within the largest picture the engine
// makes (a side and a count of pixels), since every frame is drawn into one.
void parseScreen(const std::string& value, Options& o) {
    // Splits at the first x: '2400x1080' gives 2400 and 1080, while '2400x1080x2' leaves '1080x2'
    // as the height, which is not all digits and is refused.
    const size_t x = value.find('x');
    // Gives 0 for anything unusable (empty, not digits, too large). A real 0 is refused as well,
    // so one value can stand for every bad side.
    auto side = [&](const std::string& digits) {
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
        const std::optional<uint64_t> n = engine::readUnsigned(digits, engine::decode::kMaxPictureSide);
        return n ? static_cast<int>(*n) : 0;
    };
    // Without an x both sides become 0, and the check below reports it. The test must come before
    // substr(x + 1), because npos + 1 wraps to 0 and would read the whole text as the height.
    const int w = x == std::string::npos ? 0 : side(value.substr(0, x));
    const int h = x == std::string::npos ? 0 : side(value.substr(x + 1));
    // Shifting by 20 divides by 1048576, so the M in the message counts binary millions.
    const std::string limits = "1 to " + std::to_string(engine::decode::kMaxPictureSide) + " each, at most " +
                               std::to_string(engine::decode::kMaxPicturePixels >> 20) + " M pixels";
    if (w <= 0 || h <= 0)
        throw UsageError("--screen takes WIDTHxHEIGHT in pixels (" + limits + "), not '" + value + "'");
    // Multiplied in 64 bits: two sides that each fit an int can have a product that does not, as
    // 50000 x 50000 = 2500000000. Each side can be within its limit and the picture still have too
    // many pixels.
    if (int64_t{w} * h > engine::decode::kMaxPicturePixels)
        throw UsageError("--screen " + value + " is larger than a picture can be (" + limits + ")");
    o.screenWidth = w;
    o.screenHeight = h;
}

// Screenshots are PNG pictures: a name that says another format (x.jpg) is refused rather
// than given PNG bytes under a wrong name; a name without an extension (a device) is fine.
bool namesAnotherFormat(const std::string& file) {
    // The extension comes with its dot, and only from the last part of the path: 'shots.d/one' has
    // none and 'a.b.PNG' gives '.PNG'.
    std::string ext = std::filesystem::path(file).extension().string();
    // Lower case makes '.PNG' pass as '.png'. The cast to unsigned char is needed because tolower
    // is undefined for negative values, which a plain char can hold for non-ASCII bytes.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !ext.empty() && ext != ".png";
}
}  // namespace

// Written by hand beside parseOptions, so a new option has to be added in both places.
// --inject-events is parsed but left out here because it is a hidden one.
const char* usageText() {
    return "usage: kavaroo [options]\n"
           "  --headless              no window and no audio device; frames run as fast as they can\n"
           "  --frames N              quit after N frames\n"
           "  --start SCENE           first scene: splash, home, runner or result\n"
           "  --input FILE            play a script of timed input events\n"
           "  --record FILE           write the session as a run file (docs/run-file.md)\n"
           "  --verify FILE           replay a run file headless, saving nothing: exit 0 when it\n"
           "                          holds, 1 with the first frame or claim that differs, 2 when it\n"
           "                          does not read; --summary prints the replay's line\n"
           "  --watch FILE            show a run file in the window, touching no totals or best;\n"
           "                          Space pauses, Right and Left play faster and slower,\n"
           "                          N steps one frame while paused\n"
           "  --screenshot F:FILE.png draw frame F into a PNG of the screen's size (repeatable)\n"
           "  --data-dir DIR          stored settings and local service data\n"
           "  --assets DIR            the assets folder\n"
           "  --server URL            play online on the leaderboard server at URL (http://HOST:PORT,\n"
           "                          on this machine or a TLS-ending proxy): every run on a ticket,\n"
           "                          each finished run sent to be ranked, kept until the server has it\n"
           "  --seed N                seed of the random generator (default: from the clock)\n"
           "  --log                   engine and Android log lines to standard error\n"
           "  --summary               one JSON line at exit: frames, scene, counters, sound, sign-in,\n"
           "                          best (the stored best miles), saved (false when the last\n"
           "                          write of the totals failed)\n"
           "  --no-ads                hide the advertising placeholders\n"
           "  --autoplay              a demo: the player bot plays and stores nothing; any touch or\n"
           "                          key hands over to the player\n"
           "  --fairness              play every chunk with the bot and print each obstacle's window\n"
           "  --soak                  headless autoplay with deaths and replays; with --frames N, prints\n"
           "                          resident memory at 10/50/100 % and the step's p50/p99/max\n"

           "  --renderer software|sdl what draws the window: the game's own software renderer\n"
           "                          (default) or an SDL renderer on the GPU where there is one\n"
           "  --screen WxH            the screen's size in pixels, e.g. 2400x1080 (default: the\n"
           "                          window's size, 1280 x 720 headless); the whole design area\n"
           "                          fits in, the world fills the margins\n"
           "keys in the window: P or a gamepad's Start pauses (any key or tap resumes),\n"
           "F11 or Alt+Enter full screen, Escape or Backspace back; on the result screen H home\n"
           "and R rate\n";
}

// Expects the arguments without the program's name, since the first is already read as an option.
Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            // An empty value is a slip (a shell variable not set); --data-dir '' must not mean
            // the player's own data folder.
            if (args[i + 1].empty()) throw UsageError(a + " needs a value, not an empty one");
            // Moves the loop past the value, so it is not read as an option next. `a` still refers
            // to the option itself, which keeps the messages after this call naming it.
            return args[++i];
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--frames")
            o.frames = static_cast<long long>(parseCount(a, value(), std::numeric_limits<long long>::max()));
        else if (a == "--start") {
            // Stored before it is checked; a refused name throws, and the half-filled options go
            // with it.
            o.start = value();
            if (!findSceneByStartName(o.start))
                throw UsageError("--start takes " + startNamesText() + ", not '" + o.start + "'");
        } else if (a == "--input")
            o.inputFile = value();
        else if (a == "--record")
            o.recordFile = value();
        else if (a == "--verify")
            o.verifyFile = value();
        else if (a == "--watch")
            o.watchFile = value();
        else if (a == "--inject-events")
            o.injectFile = value();
        else if (a == "--screenshot") {
            const std::string& v = value();
            // Only the first colon separates, so a file name may hold more: '12:C:/a.png' is frame
            // 12 and file 'C:/a.png'. A missing colon or nothing after it is refused here; nothing
            // before it fails in parseCount.
            size_t colon = v.find(':');
            if (colon == std::string::npos || colon + 1 >= v.size())
                throw UsageError("--screenshot takes FRAME:FILE.png, not '" + v + "'");
            Screenshot s;
            s.frame = parseCount(a, v.substr(0, colon));
            if (s.frame == 0) throw UsageError("--screenshot frames count from 1");
            s.file = v.substr(colon + 1);
            if (namesAnotherFormat(s.file))
                throw UsageError("--screenshot writes PNG pictures only; name the file .png, not '" + s.file + "'");
            o.screenshots.push_back(s);
        } else if (a == "--data-dir")
            o.dataDir = value();
        else if (a == "--server") {
            o.server = value();
            if (o.server.rfind("http://", 0) != 0 || o.server.size() <= 7)
                throw UsageError("--server needs an address http://HOST:PORT, not '" + o.server + "'");
        } else if (a == "--assets")
            o.assetsDir = value();
        else if (a == "--seed") {
            // The flag is kept apart from the number because the default, 1, is also a seed that
            // can be asked for.
            o.seed = parseCount(a, value());
            o.seedGiven = true;
        } else if (a == "--log")
            o.log = true;
        else if (a == "--summary")
            o.summary = true;
        else if (a == "--no-ads")
            o.noAds = true;
        else if (a == "--screen")
            parseScreen(value(), o);
        else if (a == "--renderer") {
            o.renderer = value();
            if (o.renderer != "software" && o.renderer != "sdl")
                throw UsageError("--renderer takes software or sdl, not '" + o.renderer + "'");
        } else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--fairness")
            o.fairness = true;
        else if (a == "--soak")
            o.soak = o.autoplay = o.headless = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else
            throw UsageError("unknown option '" + a + "'");
    }
    // These checks wait for the end of the loop so that the options can come in any order. A
    // negative count means --frames was not given; --frames 0 counts as given, here and below.
    if (o.soak && o.frames < 0) throw UsageError("--soak needs --frames N");
    // A run file holds its own seed, first scene and input.
    for (const auto& [option, given] :
         {std::pair{"--verify", !o.verifyFile.empty()}, {"--watch", !o.watchFile.empty()}})
        if (given && (!o.inputFile.empty() || !o.recordFile.empty() || o.seedGiven || !o.start.empty() || o.autoplay ||
                      o.frames >= 0 || (!o.screenshots.empty() && !o.verifyFile.empty()) ||
                      (!o.verifyFile.empty() && !o.watchFile.empty())))
            throw UsageError(std::string(option) +
                             " plays the run file as it was: no --input, --record, --seed, --start, --autoplay, "
                             "--frames or second run file");
    // --verify with --headless is allowed, as it shows nothing; only --watch is refused.
    if (o.headless && !o.watchFile.empty()) throw UsageError("--watch needs the window, not --headless");
    // --soak is refused here too, since it turns headless on itself.
    if (o.headless && !o.injectFile.empty()) throw UsageError("--inject-events needs the window, not --headless");
    return o;
}

ScreenSize screenSizeOr(const Options& options, ScreenSize otherwise) {
    // parseScreen sets both sides or throws, so zeros mean that --screen was not given.
    if (options.screenWidth > 0 && options.screenHeight > 0) return {options.screenWidth, options.screenHeight};
    return otherwise;
}

}  // namespace shell
