#include "online/ticket_runs.h"

#include "Gameplay.h"
#include "SceneTable.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/random.h"
#include "runs/daily_jungle.h"
#include "services/overlays.h"

namespace online {

namespace {
// A run without a ticket is played on a seed of the clock's, as a launch's (nine digits).
uint64_t clockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) % 1000000000ULL;
}
}  // namespace

TicketRuns::TicketRuns(std::shared_ptr<Client> client, shell::InputFeed& feed, const shell::Options& options,
                       engine::Size screen)
    : client_(std::move(client)), feed_(feed) {
    header_.firstScene = "runner";
    header_.adsShown = !options.noAds;
    header_.screenWidth = static_cast<uint32_t>(screen.width);
    header_.screenHeight = static_cast<uint32_t>(screen.height);
    RunStarts::set_start([this](RunStarts::Kind kind, double fadeSeconds) { begin(kind, fadeSeconds); });
    RunStarts::set_on_end([this] {
        if (recorder_) ended_ = true;
    });
    watcher_ = feed_.watch({}, [this] { afterFrame(); });
    ownRuns_ = client_ != nullptr;
    if (client_) client_->start();
}

TicketRuns::~TicketRuns() {
    RunStarts::set_start({});
    RunStarts::set_on_end({});
    recorder_.reset();
    feed_.unwatch(watcher_);
}

void TicketRuns::whenRunsAreOwn(std::function<void()> f) {
    if (ownRuns_) return f();
    onOwnRuns_ = std::move(f);
}

void TicketRuns::begin(RunStarts::Kind kind, double fadeSeconds) {
    // A run left for a new one (the replay button) is not finished: its ticket goes unused.
    recorder_.reset();
    ticket_.reset();
    // A demo (the bot) is never ranked; and one ticket is asked for at a time.
    if (Gameplay::demo) return RunStarts::fade_into_runner(fadeSeconds);
    if (!client_) {
        if (kind != RunStarts::Kind::Daily && !ownRuns_) return RunStarts::fade_into_runner(fadeSeconds);
        if (!ownRuns_) {
            ownRuns_ = true;
            if (onOwnRuns_) onOwnRuns_();
        }
        return startOffline(kind);
    }
    if (asked_) return;
    Asked asked;
    asked.kind = kind;
    asked.fadeSeconds = fadeSeconds;
    asked.at = std::chrono::steady_clock::now();
    auto mutex = asked.mutex;
    auto answer = asked.answer;
    asked_ = asked;
    client_->requestTicket(kind == RunStarts::Kind::Daily ? "daily" : "distance",
                           [mutex, answer](std::optional<Ticket> t) {
                               std::lock_guard<std::mutex> lock(*mutex);
                               *answer = std::move(t);
                           });
}

void TicketRuns::startRun(uint64_t seed, std::optional<Ticket> ticket, std::string notice) {
    // As a launch on the run's seed: the level's numbers drawn from the seed afresh, the
    // runner made in a main-thread task of this frame, as a launch makes its first scene
    // before frame 1, and entered at the frame's end without a fade (a fade's second half
    // would run the runner's first frames under the veil). What the runner starts now steps
    // first in the next frame, the run's frame 1.
    engine::Director::getInstance()->getScheduler()->runOnMainThread([this, seed, ticket, notice] {
        engine::setRandomSeed(seed);
        runs::RunFile header = header_;
        header.seed = seed;
        header.start = runs::currentTotals();
        engine::Director::getInstance()->replaceScene(Gameplay::createScene(), 0);
        // Asked for once the runner is on its way, the notice shows over the run, not the menu.
        if (!notice.empty()) services::showNotice(notice);
        recorder_ = std::make_unique<runs::Recorder>(feed_, std::move(header));
        ticket_ = ticket;
        ended_ = false;
        if (ticket)
            engine::log("online: a run on ticket %s, seed %llu", ticket->id.c_str(),
                        static_cast<unsigned long long>(seed));
        else
            engine::log("online: a run offline, seed %llu (it counts only here)",
                        static_cast<unsigned long long>(seed));
    });
}

void TicketRuns::startOffline(RunStarts::Kind kind) {
    // Today's daily jungle is the same level offline, from the same seed as the server's.
    if (kind == RunStarts::Kind::Daily) {
        engine::log("online: %s", kOfflineDailyNotice);
        startRun(runs::dailySeed(runs::today()), std::nullopt, kOfflineDailyNotice);
        return;
    }
    // Without a server at all nothing counts anywhere else: there is nothing to say.
    startRun(clockSeed(), std::nullopt, client_ ? "OFFLINE: THIS RUN COUNTS ONLY HERE" : "");
}

void TicketRuns::afterFrame() {
    if (asked_) {
        std::optional<std::optional<Ticket>> answer;
        {
            std::lock_guard<std::mutex> lock(*asked_->mutex);
            answer = *asked_->answer;
        }
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked_->at).count();
        if (answer && *answer) {
            const Ticket ticket = **answer;
            asked_.reset();
            startRun(ticket.seed, ticket);
        } else if (answer || waited >= kTicketWaitSeconds) {
            const RunStarts::Kind kind = asked_->kind;
            asked_.reset();
            startOffline(kind);
        }
    }
    if (!recorder_) return;
    if (ended_) {
        latest_ = recorder_->run();
        recorder_.reset();
        ended_ = false;
        if (ticket_) {
            const std::string problem = client_->submit(*ticket_, runs::writeRunFile(*latest_));
            if (!problem.empty()) services::showNotice("RUN NOT SENT: " + problem);
        }
        ticket_.reset();
        return;
    }
    // Left for the home menu (the back key): not finished, its ticket goes unused.
    if (screenClassName(engine::Director::getInstance()->getRunningScene()) != "Gameplay") {
        recorder_.reset();
        ticket_.reset();
    }
}

}  // namespace online
