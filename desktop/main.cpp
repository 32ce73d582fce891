// kavaroo: the desktop program. See --help.

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "activity.h"
#include "bot/fairness.h"
#include "data_folder.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/sdl_audio.h"
#include "engine/sdl_resources.h"
#include "engine/user_default.h"
#include "game_setup.h"
#include "gpg/backend.h"
#include "injection.h"
#include "online/online_play.h"
#include "options.h"
#include "relaunch.h"
#include "run.h"
#include "runs/run_file.h"
#include "runs/session_recording.h"
#include "services/http_transport.h"
#if KAVAROO_HTTP_TRANSPORT
#include "thread_transport.h"
#endif
#include "services/overlays.h"
#include "sharing.h"
#include "startup_checks.h"

namespace fs = std::filesystem;

namespace {
// The assets folder beside the program (installed) or in the source tree (a build folder).
std::string defaultAssetsDir(const char* argv0) {
    // The overloads that take an error code report failure through it instead of throwing, so a
    // missing /proc only leads to the argv[0] fallback.
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    // Climbs from the program's own folder towards the root: for /src/build/kavaroo it tries
    // /src/build/assets, then /src/assets, then /assets. Looking for hero.png passes over an
    // unrelated folder that happens to be called assets.
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / "assets" / "hero.png", ec)) return (dir / "assets").string();
        // The root is its own parent, so without this test the loop would never end there.
        if (dir == dir.parent_path()) break;
    }
    return KAVAROO_ASSETS_DIR;
}

// A window needs a display. Without one SDL would quietly pick its offscreen driver and play
// in a window nobody sees, so that driver is taken only when asked for by SDL_VIDEODRIVER.
bool displayAvailable() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// Covers what displayAvailable cannot see: DISPLAY is set, yet SDL ended up on a driver that shows
// nothing. It must run after SDL_Init, because no driver is current before that. A driver named in
// SDL_VIDEODRIVER is accepted as it is.
bool invisibleVideoDriver() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Needs an open mixer: Mix_QuerySpec reports the format the device really got and leaves the zeros
// in place when none is open.
void logAudioDevice() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    const char* driver = SDL_GetCurrentAudioDriver();
    engine::log("audio: device of the %s driver, %d Hz, %d channels", driver ? driver : "unknown", rate, channels);
}
}  // namespace

int main(int argc, char** argv) {
    engine::installSdlResources();
    const std::vector<std::string> args(argv + 1, argv + argc);
    shell::Options options;
    std::vector<engine::ScriptedInput> script;
    std::vector<desktop::Injected> injected;
    try {
        options = shell::parseOptions(args);
        if (options.help) {
            std::fputs(shell::usageText(), stdout);
            return 0;
        }
        if (!options.inputFile.empty()) script = engine::loadInputScript(options.inputFile);
        if (!options.injectFile.empty()) injected = desktop::loadInjection(options.injectFile);
        if (!options.recordFile.empty())
            if (std::string why = desktop::writeProblem(options.recordFile); !why.empty())
                throw shell::UsageError("--record cannot write '" + options.recordFile + "' (" + why + ")");
        for (const shell::Screenshot& s : options.screenshots)
            if (std::string why = desktop::writeProblem(s.file); !why.empty())
                throw shell::UsageError("--screenshot cannot write '" + s.file + "' (" + why + ")");
        if (!options.assetsDir.empty() && !fs::is_directory(options.assetsDir))
            throw shell::UsageError("--assets needs a folder; there is none at '" + options.assetsDir + "'");
        // The totals of a run are kept there: a folder that cannot be written would lose them.
        if (!options.dataDir.empty() && options.verifyFile.empty())  // a replay keeps no data
            if (std::string why = desktop::dataDirProblem(options.dataDir); !why.empty())
                throw shell::UsageError("--data-dir cannot write '" + options.dataDir + "' (" + why + ")");
    } catch (const shell::UsageError& e) {
        std::fprintf(stderr, "kavaroo: %s\n%s", e.what(), shell::usageText());
        return 2;
    } catch (const engine::InputScriptError& e) {
        std::fprintf(stderr, "kavaroo: %s\n", e.what());
        return 2;
    }

    if (options.fairness)
        return desktop::printFairness(options.assetsDir.empty() ? defaultAssetsDir(argv[0]) : options.assetsDir);

    shell::setUpLogAndAssets(options, options.assetsDir.empty() ? defaultAssetsDir(argv[0]) : options.assetsDir);
    if (!options.verifyFile.empty()) return desktop::verifyRunFile(options);  // no data folder: nothing is saved
    const desktop::DataFolder dataFolder =
        options.dataDir.empty() ? desktop::defaultDataFolder() : desktop::DataFolder{options.dataDir, {}};
    const std::string& dataDir = dataFolder.path;
    // The default folder that cannot be written is played with all the same: nothing is kept,
    // and the game says so (PROGRESS NOT SAVED) with the reason. No program can write there,
    // so there is nothing to lock.
    std::string folderProblem = dataFolder.problem;
    bool writable = true;
    if (folderProblem.empty() && options.dataDir.empty())
        if (std::string why = desktop::dataDirProblem(dataDir); !why.empty()) {
            std::fprintf(stderr, "kavaroo: cannot write the data folder %s (%s); progress will not be kept\n",
                         dataDir.c_str(), why.c_str());
            writable = false;
        }
    // One program per data folder, or the two would each keep totals and the last writer win.
    bool heldByAnother = false;
    if (folderProblem.empty() && writable) folderProblem = desktop::lockDataDir(dataDir, heldByAnother);
    if (!folderProblem.empty()) {
        const std::string& why = folderProblem;
        std::fprintf(stderr, "kavaroo: %s\n", why.c_str());
        // Launched from a desktop's menu there is no terminal: the player reads it here.
        // (With the video driver up, so that SDL draws the box itself rather than asking a
        // helper program that may not be installed.)
        if (!options.headless && displayAvailable() && SDL_Init(SDL_INIT_VIDEO) == 0) {
            if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kavaroo",
                                         ("Kavaroo cannot start: " + why + ".").c_str(), nullptr) != 0)
                std::fprintf(stderr, "kavaroo: cannot show that in a window (%s)\n", SDL_GetError());
            SDL_Quit();
        }
        return 2;
    }
    if (int left = writable ? desktop::removeLeftoverTemporaries(dataDir) : 0; left > 0)
        engine::log("data: removed %d temporary files that a program ended mid-write left in %s", left,
                    dataDir.c_str());
    shell::setUpPlayersLaunch(options, dataDir, "--seed ");
    if (!options.server.empty() && options.watchFile.empty()) {
#if KAVAROO_HTTP_TRANSPORT
        try {
            services::setHttpTransport(std::make_shared<kavaroo::ThreadTransport>(options.server));
            engine::log("online: playing on %s", options.server.c_str());
        } catch (const kavaroo::HttpError& e) {
            std::fprintf(stderr, "kavaroo: --server %s: %s\n", options.server.c_str(), e.what());
            return 2;
        }
#else
        std::fprintf(stderr, "kavaroo: this build has no network; --server is the desktop's\n");
        return 2;
#endif
    }
    // A headless run is the same every time, down to when a failed write is told and when
    // Play Games answers.
    engine::UserDefault::setFlushWaits(options.headless);
    gpg::setAnswersAtFrames(options.headless);
    std::optional<runs::RunFile> watched;
    if (!options.watchFile.empty()) {
        try {
            watched = runs::prepareWatch(options, script);
        } catch (const runs::RunFileError& e) {
            std::fprintf(stderr, "kavaroo: cannot watch %s\n", e.what());
            return 2;
        }
    }

    if (!options.headless) {
        if (!displayAvailable() || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0 ||
            invisibleVideoDriver()) {
            std::fprintf(stderr, "kavaroo: no display; use --headless\n");
            SDL_Quit();
            return 2;
        }
        std::string why;
        if (auto mixer = engine::SdlMixerAudio::open(&why)) {
            engine::AudioEngine::getInstance()->setBackend(std::move(mixer));
            logAudioDevice();
        } else {
            // One line, whether or not --log is given: the player should know why it is quiet.
            std::fprintf(stderr, "kavaroo: no sound device (%s); playing silently\n", why.c_str());
            engine::log("audio: no sound device (%s); playing silently", why.c_str());
        }
    }

    shell::PlatformActions actions{desktop::shareToClipboard, desktop::shareToClipboard, {}, {}, {}};
    // Watching from the home menu is the window's: it starts the program again on the run.
    desktop::setProgramArgs(args);
    if (!options.headless && !watched && writable) {
        actions.bestRunToWatch = [&dataDir] { return !runs::watchableBestRun(dataDir).empty(); };
        actions.watchBestRun = [&dataDir] {
            const std::string file = runs::watchableBestRun(dataDir);
            if (file.empty()) {
                services::showNotice("NO BEST RUN TO WATCH");
                return;
            }
            desktop::askWatchBestRun(file);
        };
    }
    // Online before the launch, which makes the Play Games service when it starts on the home menu.
    if (!watched) online::connectOnline();
    shell::Activity activity(options, std::move(actions));
    unsigned long long frames = 0;
    int status = 0;
    try {
        if (options.headless) {
            engine::log("renderer: software, no window, no audio device");
            activity.launch(desktop::headlessScreen(options));
            frames = desktop::runHeadless(options, activity, script);
        } else {
            frames = desktop::runWindowed(options, activity, script, injected, watched ? &*watched : nullptr);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavaroo: %s\n", e.what());
        status = 1;
    }
    // A screenshot asked for and never taken is a failure, not a missing file found later.
    const uint64_t reached = engine::Director::getInstance()->getTotalFrames();
    for (const shell::Screenshot& s : options.screenshots) {
        if (status == 0 && s.frame > reached) {
            std::fprintf(stderr, "kavaroo: --screenshot %llu:%s was not taken: the run ended at frame %llu\n", s.frame,
                         s.file.c_str(), static_cast<unsigned long long>(reached));
            status = 1;
        }
    }
    activity.finish();
    // The last totals of the run are on disk before the program ends, or the run failed: the
    // player was shown it, and the summary says so.
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    const bool ranToTheEnd = status == 0;
    if (!settings->waitForWrites()) {
        std::fprintf(stderr, "kavaroo: progress not saved: %s (%s)\n", settings->writeProblem().c_str(),
                     settings->filePath().c_str());
        status = 1;
    }
    if (options.summary && ranToTheEnd) std::printf("%s\n", shell::summaryLine(frames).c_str());
    std::fflush(stdout);
    if (!options.headless) SDL_Quit();
    if (const auto& next = desktop::askedRelaunch(); next && status == 0) {
        if (std::string why = desktop::relaunch(argv[0], *next, options.relaunchArgsFile); !why.empty()) {
            std::fprintf(stderr, "kavaroo: %s\n", why.c_str());
            return 1;
        }
    }
    return status;
}
