/*
 * Builds a run file while the game plays: the constructors fill the header, a watcher on the feed
 * collects events and digests, and run() completes a copy with the summary of that moment. Frame
 * numbers come from the director's total less `before_`, so a run begun in mid-session counts from
 * 1.
 */
#include "runs/recorder.h"

#include "FirstRunHints.h"
#include "Gameplay.h"
#include "SceneTable.h"
#include "engine/director.h"
#include "engine/user_default.h"
#include "runs/run_digest.h"

namespace runs {

Summary currentSummary() {
    Summary s;
    // This counts the whole session; run() puts the run's own count in its place.
    s.frames = engine::Director::getInstance()->getTotalFrames();
    s.scene = screenClassName(engine::Director::getInstance()->getRunningScene());
    s.miles = Gameplay::Miles;
    s.gifts = Gameplay::gifts;
    s.rabbits = Gameplay::Rabbit_count;
    return s;
}

StoredTotals currentTotals() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    StoredTotals t;
    t.best = store->getIntegerForKey(Gameplay::kBestKey, 0);
    t.gifts = store->getIntegerForKey("cheerys", 0);
    t.rabbits = store->getIntegerForKey("Rabbitkilled", 0);
    t.sound = store->getIntegerForKey("sound", 0) != 0;
    if (FirstRunHints::learned(FirstRunHints::kRunKey)) t.learned |= kLearnedRun;
    if (FirstRunHints::learned(FirstRunHints::kJumpKey)) t.learned |= kLearnedJump;
    if (FirstRunHints::learned(FirstRunHints::kDuckKey)) t.learned |= kLearnedDuck;
    return t;
}

Recorder::Recorder(shell::InputFeed& feed, const shell::Options& options, engine::Size screen) : feed_(feed) {
    run_.seed = options.seed;
    run_.firstScene = options.start;
    run_.botPlayed = options.autoplay;
    run_.adsShown = !options.noAds;
    run_.screenWidth = static_cast<uint32_t>(screen.width);
    run_.screenHeight = static_cast<uint32_t>(screen.height);
    run_.start = currentTotals();
    attach();
}

Recorder::Recorder(shell::InputFeed& feed, RunFile header)
    : feed_(feed), run_(std::move(header)), before_(engine::Director::getInstance()->getTotalFrames()) {
    // The header handed in may carry events and digests of its own; this run starts with none.
    run_.events.clear();
    run_.digests.clear();
    attach();
}

void Recorder::attach() {
    watcher_ = feed_.watch(
        [this](const engine::ScriptedInput& e) {
            engine::ScriptedInput own = e;
            // With before_ at 500, an event of session frame 501 is stored in frame 1.
            own.frame -= before_;
            run_.events.push_back(own);
        },
        [this] {
            // Frame 0 needs its own check, since 0 % 60 is 0 as well. Frames 60 and 120 fill
            // digests[0] and digests[1].
            if (frames() > 0 && frames() % kDigestEvery == 0) run_.digests.push_back(storedDigest(sceneDigest()));
            if (afterFrame_) afterFrame_();
        });
}

Recorder::~Recorder() {
    // The watcher's callbacks hold `this`, so they must not outlive the recorder.
    feed_.unwatch(watcher_);
}

uint64_t Recorder::frames() const {
    return engine::Director::getInstance()->getTotalFrames() - before_;
}

RunFile Recorder::run() const {
    RunFile run = run_;
    run.claimed = currentSummary();
    run.claimed.frames = frames();
    // With before_ at 500, a takeover in session frame 620 becomes 120. Without a bot, or with no
    // takeover after before_, it is 0.
    run.takeoverFrame = run.botPlayed && feed_.takeoverFrame() > before_ ? feed_.takeoverFrame() - before_ : 0;
    // A run of 130 frames has digests of 60 and 120 and gets its third here; one of 120 already
    // has its last. It goes into the copy, so recording can continue and run() can be called
    // again.
    if (run.claimed.frames % kDigestEvery != 0) run.digests.push_back(storedDigest(sceneDigest()));
    return run;
}

}  // namespace runs
