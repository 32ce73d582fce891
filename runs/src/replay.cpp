#include "runs/replay.h"

#include "FirstRunHints.h"
#include "Gameplay.h"
#include "Homepage.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/random.h"
#include "engine/sdl_resources.h"
#include "engine/tmx_map.h"
#include "engine/user_default.h"
#include "firebase/admob/testing.h"
#include "gpg/backend.h"
#include "services/overlays.h"

namespace runs {

Replay::Replay(const RunFile& run) : run_(run) {
    engine::installSdlResources();  // pictures and the labels' fonts, as the programs have them
    engine::Director::getInstance()->reset();
    engine::TmxDocument::waitForPrefetches();
    engine::UserDefault::useMemory({{Gameplay::kBestKey, run.start.best},
                                    {"cheerys", run.start.gifts},
                                    {"Rabbitkilled", run.start.rabbits},
                                    {"sound", run.start.sound ? 1 : 0},
                                    {FirstRunHints::kRunKey, (run.start.learned & kLearnedRun) ? 1 : 0},
                                    {FirstRunHints::kJumpKey, (run.start.learned & kLearnedJump) ? 1 : 0},
                                    {FirstRunHints::kDuckKey, (run.start.learned & kLearnedDuck) ? 1 : 0}});
    gpg::setAnswersAtFrames(true);
    // Play Games as the program has it, its scores and achievements kept in memory.
    gpg::setServiceBackend(std::make_shared<gpg::LocalBackend>(""));
    engine::setRandomSeed(run.seed);
    firebase::admob::testing::reset();
    firebase::admob::testing::setPlaceholdersVisible(run.adsShown);
    // The game's counters are statics: the replay starts from them as a new process does.
    Gameplay::Miles = Gameplay::gifts = Gameplay::Rabbit_count = 0;
    Gameplay::takeover_miles = 0;
    Gameplay::demo = false;
    Homepage::sound_flag = 0;

    options_.headless = true;
    options_.start = run.firstScene;
    options_.seed = run.seed;
    options_.seedGiven = true;
    options_.noAds = !run.adsShown;
    options_.autoplay = run.botPlayed;
    activity_ = std::make_unique<shell::Activity>(options_);
    activity_->launch({static_cast<float>(run.screenWidth), static_cast<float>(run.screenHeight)});
    feed_ = std::make_unique<shell::InputFeed>(run.events);
    if (run.botPlayed) {
        // The bot's touches are among the events; what the bot changes beyond them is that
        // its run is a demo until the player takes it over.
        Gameplay::demo = true;
        services::showNotice(Gameplay::kDemoNotice);
    }
}

Replay::~Replay() {
    feed_.reset();
    activity_->finish();
    engine::Director::getInstance()->reset();
    engine::TmxDocument::waitForPrefetches();
    Gameplay::demo = false;
}

bool Replay::step() {
    if (run_.botPlayed && run_.takeoverFrame != 0 && frame() + 1 == run_.takeoverFrame) Gameplay::player_takes_over();
    return feed_->runFrame();
}

uint64_t Replay::frame() const {
    return engine::Director::getInstance()->getTotalFrames();
}

}  // namespace runs
