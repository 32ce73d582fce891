// kavaroo: the desktop program. See --help.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "activity.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sdl_audio.h"
#include "engine/user_default.h"
#include "firebase/admob/testing.h"
#include "injection.h"
#include "options.h"
#include "run.h"
#include "services/android_log.h"
#include "startup_checks.h"

namespace fs = std::filesystem;

namespace {
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "kavaroo").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "kavaroo").string();
    return "kavaroo-data";
}

// The assets folder beside the program (installed) or in the source tree (a build folder).
std::string defaultAssetsDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / "assets" / "hero.png", ec)) return (dir / "assets").string();
        if (dir == dir.parent_path()) break;
    }
    return KAVAROO_ASSETS_DIR;
}
}  // namespace

int main(int argc, char** argv) {
    desktop::Options options;
    std::vector<engine::ScriptedInput> script;
    std::vector<desktop::Injected> injected;
    try {
        options = desktop::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(desktop::usageText(), stdout);
            return 0;
        }
        if (!options.inputFile.empty()) script = engine::loadInputScript(options.inputFile);
        if (!options.injectFile.empty()) injected = desktop::loadInjection(options.injectFile);
        if (!options.recordFile.empty() && !std::ofstream(options.recordFile, std::ios::app))
            throw desktop::UsageError("--record cannot write '" + options.recordFile + "'");
        for (const desktop::Screenshot& s : options.screenshots)
            if (std::string why = desktop::writeProblem(s.file); !why.empty())
                throw desktop::UsageError("--screenshot cannot write '" + s.file + "' (" + why + ")");
        // The totals of a run are kept there: a folder that cannot be written would lose them.
        if (!options.dataDir.empty())
            if (std::string why = desktop::dataDirProblem(options.dataDir); !why.empty())
                throw desktop::UsageError("--data-dir cannot write '" + options.dataDir + "' (" + why + ")");
    } catch (const desktop::UsageError& e) {
        std::fprintf(stderr, "kavaroo: %s\n%s", e.what(), desktop::usageText());
        return 2;
    } catch (const engine::InputScriptError& e) {
        std::fprintf(stderr, "kavaroo: %s\n", e.what());
        return 2;
    }

    engine::Log::instance().setEcho(options.log);
    services::setAndroidLogEcho(options.log);
    engine::Assets::setRoot(options.assetsDir.empty() ? defaultAssetsDir(argv[0]) : options.assetsDir);
    if (options.dataDir.empty()) {
        const std::string dir = defaultDataDir();
        if (std::string why = desktop::dataDirProblem(dir); !why.empty())
            std::fprintf(stderr, "kavaroo: cannot write the data folder %s (%s); settings will not be kept\n",
                         dir.c_str(), why.c_str());
        engine::UserDefault::setDataDir(dir);
    } else {
        engine::UserDefault::setDataDir(options.dataDir);
    }
    engine::setRandomSeed(options.seed);
    firebase::admob::testing::setPlaceholdersVisible(!options.noAds);

    if (!options.headless) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
            std::fprintf(stderr, "kavaroo: no display (%s); try --headless\n", SDL_GetError());
            return 1;
        }
        std::string why;
        if (auto mixer = engine::SdlMixerAudio::open(&why)) {
            engine::AudioEngine::getInstance()->setBackend(std::move(mixer));
        } else {
            // One line, whether or not --log is given: the player should know why it is quiet.
            std::fprintf(stderr, "kavaroo: no sound device (%s); playing silently\n", why.c_str());
            engine::log("audio: no sound device (%s); playing silently", why.c_str());
        }
    }

    desktop::DesktopActivity activity(options);
    unsigned long long frames = 0;
    int status = 0;
    try {
        if (options.headless) {
            activity.launch({1280, 720});
            frames = desktop::runHeadless(options, activity, script);
        } else {
            frames = desktop::runWindowed(options, activity, script, injected);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavaroo: %s\n", e.what());
        status = 1;
    }
    // A screenshot asked for and never taken is a failure, not a missing file found later.
    const uint64_t reached = engine::Director::getInstance()->getTotalFrames();
    for (const desktop::Screenshot& s : options.screenshots) {
        if (status == 0 && s.frame > reached) {
            std::fprintf(stderr, "kavaroo: --screenshot %llu:%s was not taken: the run ended at frame %llu\n", s.frame,
                         s.file.c_str(), static_cast<unsigned long long>(reached));
            status = 1;
        }
    }
    activity.finish();
    if (options.summary && status == 0) std::printf("%s\n", desktop::summaryLine(frames).c_str());
    std::fflush(stdout);
    if (!options.headless) SDL_Quit();
    return status;
}
