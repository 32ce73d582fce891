/*
 * Passes the parsed options on to program-wide state: the log echoes, the assets root, the stored
 * settings' folder and the placeholders' visibility.
 */
#include "game_setup.h"

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/user_default.h"
#include "firebase/admob/testing.h"
#include "run_seed.h"
#include "services/android_log.h"

namespace shell {

void setUpLogAndAssets(const Options& options, const std::string& assetsDir) {
    engine::Log::instance().setEcho(options.log);
    services::setAndroidLogEcho(options.log);
    engine::Assets::setRoot(assetsDir);
}

void setUpPlayersLaunch(Options& options, const std::string& dataDir, const char* seedOption) {
    engine::UserDefault::setDataDir(dataDir);
    // Comes before the log line, which prints the seed from the same options once it is settled.
    seedTheRun(options);
    engine::log("seed: %llu (%s%llu plays this run again)", options.seed, seedOption, options.seed);
    firebase::admob::testing::setPlaceholdersVisible(!options.noAds);
}

}  // namespace shell
