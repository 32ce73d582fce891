
/*
 * Sets up the replay of a recorded run: the stored values, seed, first scene, ad setting and frame
 * count are taken from the run file, and its events become the input script.
 */
#include <memory>

#include "Gameplay.h"
#include "engine/random.h"
#include "engine/user_default.h"
#include "firebase/admob/testing.h"
#include "gpg/backend.h"
#include "runs/session_recording.h"

namespace runs {

RunFile prepareWatch(shell::Options& options, std::vector<engine::ScriptedInput>& script) {
    RunFile run = loadRunFile(options.watchFile);
    // Checked before the settings, the service backend and the seed are replaced, so a refused
    // file leaves them as they were.
    if (run.rulesVersion != kRulesVersion)
        throw RunFileError(options.watchFile + ": rules version " + std::to_string(run.rulesVersion) +
                           ", this build plays rules version " + std::to_string(kRulesVersion));
    engine::UserDefault::useMemory({{Gameplay::kBestKey, run.start.best},
                                    {"cheerys", run.start.gifts},
                                    {"Rabbitkilled", run.start.rabbits},
                                    {"sound", run.start.sound ? 1 : 0}});
    gpg::setServiceBackend(std::make_shared<gpg::LocalBackend>(""));
    gpg::setAnswersAtFrames(true);
    options.seed = run.seed;
    options.seedGiven = true;
    engine::setRandomSeed(run.seed);
    options.start = run.firstScene;
    options.noAds = !run.adsShown;
    firebase::admob::testing::setPlaceholdersVisible(run.adsShown);
    // The replay is as long as the run claims to be.
    options.frames = static_cast<long long>(run.claimed.frames);
    script = run.events;
    return run;
}

}  // namespace runs
