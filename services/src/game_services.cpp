// The service object: a queue of requests run one at a time on the service's own thread.
// Backend answers come back into the same queue, so every handler of the game runs there.

#include "gpg/game_services.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "android/log.h"
#include "engine/director.h"
#include "engine/scheduler.h"
#include "engine/user_default.h"
#include "engine/worker_threads.h"

namespace gpg {

namespace {

// Guards gBackend only. serviceBackend() copies the pointer out under the lock, so whoever asked
// keeps that backend alive even if another is set right after.
std::mutex gBackendMutex;
std::shared_ptr<ServiceBackend> gBackend;
// Read once, in Create: a service keeps the mode it was made with, and a later change reaches only
// services made afterwards.
std::atomic<bool> gAnswersAtFrames{false};

int androidPriority(LogLevel level) {
    switch (level) {
        case LogLevel::VERBOSE:
            return ANDROID_LOG_VERBOSE;
        case LogLevel::INFO:
            return ANDROID_LOG_INFO;
        case LogLevel::WARNING:
            return ANDROID_LOG_WARN;
        case LogLevel::ERROR:
            return ANDROID_LOG_ERROR;
    }
    return ANDROID_LOG_INFO;
}

}  // namespace

// Services that already exist hold their own pointer and go on with the backend they were created
// with.
void setServiceBackend(std::shared_ptr<ServiceBackend> backend) {
    std::lock_guard<std::mutex> lock(gBackendMutex);
    gBackend = std::move(backend);
}

std::shared_ptr<ServiceBackend> serviceBackend() {
    std::lock_guard<std::mutex> lock(gBackendMutex);
    return gBackend;
}

void setAnswersAtFrames(bool atFrames) {
    gAnswersAtFrames = atFrames;
}

// The state behind one GameServices, which calls stop() when it goes. Requests and backend answers
// enter through post() and run one at a time in order of arrival, except that without a thread and
// not at frames they run inside post() itself. Answers hold weak references, so a backend that
// keeps a callback does not keep the service alive.
struct ServiceCore : std::enable_shared_from_this<ServiceCore> {
    std::shared_ptr<ServiceBackend> backend;
    GameServices::AuthActionStartedCallback onStarted;
    GameServices::AuthActionFinishedCallback onFinished;
    LogLevel logLevel = LogLevel::INFO;

    // Written by finishAuth where the queue runs and read by IsAuthorized on the caller's thread,
    // hence atomic.
    std::atomic<bool> authorized{false};
    bool authBusy = false;  // service thread only

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable drained;  // at frames: the queue ran empty while the main thread waits
    // Guarded by `mutex`, as are stopping, draining and running.
    std::deque<std::function<void()>> queue;
    bool stopping = false;
    // At frames (setAnswersAtFrames): the thread runs its queue only while `draining`, which
    // the main thread sets once a frame and waits out.
    bool atFrames = false;
    bool draining = false;
    // Set in the same locked section that takes the task off the queue, so drain() cannot mistake
    // an empty queue for finished work while the last task has yet to run.
    bool running = false;  // a task runs now
    std::thread thread;

    // Without background threads (engine/worker_threads.h) there is no service thread: at frames
    // the main thread runs the queue in step 4 (drain), otherwise each task runs as it is posted.
    void start() {
        // The backend, the callbacks and atFrames must be set before this: the new thread reads
        // them without a lock.
        if (engine::backgroundThreadsEnabled()) thread = std::thread([this] { run(); });
        // weak_from_this() is empty unless a shared_ptr already owns the core, so start() cannot
        // be called from a constructor.
        if (atFrames) drainEachFrame(weak_from_this());
    }

    // In step 4 of every frame from the next one on, for as long as the service lives.
    static void drainEachFrame(std::weak_ptr<ServiceCore> weak) {
        // Each run asks for the next one, and the chain ends by itself once the weak reference no
        // longer locks. A strong reference here would keep the service alive for good.
        engine::Director::getInstance()->getScheduler()->runOnMainThread([weak] {
            if (auto core = weak.lock()) {
                core->drain();
                drainEachFrame(weak);
            }
        });
    }

    // Main thread: lets the service thread run every request and answer waiting, and those
    // they lead to, and waits until it has.
    // Without a service thread the main thread runs them itself, here.
    void drain() {
        // With nothing waiting it returns at once, so an idle service costs the frame no handover
        // between threads.
        std::unique_lock<std::mutex> lock(mutex);
        if (queue.empty() || stopping) return;
        if (!thread.joinable()) {
            // Both conditions are read again after each task, since a task may post more or stop
            // the service. A request whose backend answers at once leaves one new entry, which
            // runs in this same drain.
            while (!queue.empty() && !stopping) {
                std::function<void()> task = std::move(queue.front());
                queue.pop_front();
                // Unlocked while the task runs: post() and stop() take this same mutex, which is
                // not recursive, so a handler that made a request would otherwise deadlock.
                lock.unlock();
                task();
                lock.lock();
            }
            return;
        }
        draining = true;
        wake.notify_all();
        // The main thread is blocked here, so a task must not wait for it. An empty queue alone is
        // not enough: the task still running may be about to post an answer.
        drained.wait(lock, [this] { return stopping || (queue.empty() && !running); });
        // wait() has taken the lock again, so the service thread cannot start a further task
        // before the next frame's drain.
        draining = false;
    }

    // Joins the thread unless called on it (a handler that drops the last reference).
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            // Waiting tasks are dropped without running, so the callbacks of those requests are
            // not called.
            queue.clear();
        }
        // Both waits test `stopping`: the first notice ends run(), the second frees a main thread
        // waiting in drain().
        wake.notify_all();
        drained.notify_all();
        if (!thread.joinable()) return;
        if (thread.get_id() == std::this_thread::get_id()) {
            // A thread cannot join itself, and destroying a std::thread that is still joinable
            // ends the program.
            thread.detach();
        } else {
            thread.join();
        }
    }

    void run() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex);
                running = false;
                if (queue.empty()) drained.notify_all();
                // Not at frames, any queued task wakes the thread; at frames a task stays queued
                // until drain() sets `draining`.
                wake.wait(lock, [this] { return stopping || (!queue.empty() && (!atFrames || draining)); });
                if (stopping) return;
                task = std::move(queue.front());
                queue.pop_front();
                running = true;
            }
            // Runs without the lock so that it may post. The task object is destroyed at the end
            // of this pass, before `running` is cleared, so what it captured is released within
            // the same drain.
            task();
        }
    }

    void post(std::function<void()> task) {
        bool runHere = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Late answers end here too: after stop() nothing more is queued or run.
            if (stopping) return;
            runHere = !thread.joinable() && !atFrames;
            if (!runHere) queue.push_back(std::move(task));
        }
        // Here requests nest: a backend that answers at once has its handler run before the
        // request's own post() returns.
        if (runHere) {
            task();
            return;
        }
        wake.notify_one();
    }

    // A function for a backend answer: whenever and wherever it is called, `handle` runs on
    // the service thread, unless the service has gone by then.
    template <class... Args, class Handle>
    std::function<void(Args...)> answer(Handle handle) {
        // Locked once when the answer arrives and again when its task runs, since the service may
        // go in between. A strong reference in the queued task would make the core own itself.
        std::weak_ptr<ServiceCore> weak = weak_from_this();
        return [weak, handle = std::move(handle)](Args... args) {
            if (auto core = weak.lock()) {
                ServiceCore* self = core.get();
                // The arguments are copied into the task because it may run after the backend's
                // call has returned.
                self->post([weak, handle, args...] {
                    if (auto c = weak.lock()) handle(*c, args...);
                });
            }
        };
    }

    void log(LogLevel level, const std::string& text) const {
        // Relies on the LogLevel values rising with severity.
        if (static_cast<int>(level) < static_cast<int>(logLevel)) return;
        __android_log_write(androidPriority(level), "PlayGames", text.c_str());
    }

    // Whether another authorisation runs is judged when the task runs, not at the call. Of two
    // quick sign-ins, the second is logged and dropped if the first has not finished by then, and
    // neither onStarted nor onFinished is called for it.
    void startAuth(AuthOperation op) {
        post([this, op] {
            if (authBusy) {
                log(LogLevel::WARNING, std::string(DebugString(op)) + " ignored: another authorisation runs");
                return;
            }
            // Set before the backend is called, because without a thread and not at frames
            // finishAuth may run inside signIn or signOut.
            authBusy = true;
            log(LogLevel::VERBOSE, std::string("authorisation started: ") + DebugString(op));
            if (onStarted) onStarted(op);
            auto done = answer<AuthStatus>([op](ServiceCore& core, AuthStatus status) { core.finishAuth(op, status); });
            if (op == AuthOperation::SIGN_IN) {
                backend->signIn(std::move(done));
            } else {
                backend->signOut(std::move(done));
            }
        });
    }

    void finishAuth(AuthOperation op, AuthStatus status) {
        // Cleared, and `authorized` updated, before onFinished, so that the handler sees the new
        // state and may start another authorisation.
        authBusy = false;
        // Only a valid sign-in gives true. A sign-out ends in false whatever its status, and so
        // does a failed sign-in after an earlier good one.
        authorized = (op == AuthOperation::SIGN_IN && status == AuthStatus::VALID);
        log(LogLevel::INFO, std::string("authorisation finished: ") + DebugString(op) + " " + DebugString(status));
        if (onFinished) onFinished(op, status);
    }

    // Runs `request` on the service thread if signed in then; otherwise `refuse`.
    void whenAuthorized(const char* what, std::function<void()> request, std::function<void()> refuse = {}) {
        // Checked when the request's turn comes: a score submitted right after a sign-in starts is
        // refused if the sign-in's answer is queued behind it. `what` is kept as a bare pointer,
        // so it must outlive the task, as a string literal does.
        post([this, what, request = std::move(request), refuse = std::move(refuse)] {
            if (authorized) {
                request();
            } else {
                log(LogLevel::WARNING, std::string(what) + " refused: not authorised");
                // Without `refuse`, as for Unlock and SubmitScore, the request is dropped with
                // only the warning above.
                if (refuse) refuse();
            }
        });
    }

    // Both lambdas hold a copy of `callback`, and just one of them runs: the backend's status or
    // ERROR_NOT_AUTHORIZED. An empty callback is allowed.
    void showUI(const char* what, std::function<void(ServiceBackend::UIDone)> open,
                std::function<void(const UIStatus&)> callback) {
        whenAuthorized(
            what,
            [this, open = std::move(open), callback] {
                open(answer<UIStatus>([callback](ServiceCore&, UIStatus status) {
                    if (callback) callback(status);
                }));
            },
            [callback] {
                if (callback) callback(UIStatus::ERROR_NOT_AUTHORIZED);
            });
    }
};

void AchievementManager::Unlock(const std::string& achievementId) {
    core_.whenAuthorized("Unlock", [&core = core_, achievementId] { core.backend->unlockAchievement(achievementId); });
}

void AchievementManager::ShowAllUI(ShowAllUICallback callback) {
    core_.showUI(
        "Achievements ShowAllUI",
        [&core = core_](ServiceBackend::UIDone done) { core.backend->showAchievements(std::move(done)); },
        std::move(callback));
}

void LeaderboardManager::SubmitScore(const std::string& leaderboardId, uint64_t score) {
    core_.whenAuthorized("SubmitScore",
                         [&core = core_, leaderboardId, score] { core.backend->submitScore(leaderboardId, score); });
}

void LeaderboardManager::ShowUI(const std::string& leaderboardId, ShowUICallback callback) {
    core_.showUI(
        "Leaderboard ShowUI",
        [&core = core_, leaderboardId](ServiceBackend::UIDone done) {
            core.backend->showLeaderboard(leaderboardId, std::move(done));
        },
        std::move(callback));
}

// Goes through ShowUI, so a refusal is logged under that name.
void LeaderboardManager::ShowAllUI(ShowUICallback callback) {
    ShowUI({}, std::move(callback));
}

void PlayerManager::FetchSelf(FetchSelfCallback callback) {
    core_.whenAuthorized(
        "FetchSelf",
        [&core = core_, callback] {
            core.backend->fetchSelf(
                core.answer<ResponseStatus, Player>([callback](ServiceCore&, ResponseStatus status, Player player) {
                    if (callback) callback({status, std::move(player)});
                }));
        },
        [callback] {
            if (callback) callback({ResponseStatus::ERROR_NOT_AUTHORIZED, Player{}});
        });
}

GameServices::Builder::Builder() = default;
GameServices::Builder::~Builder() = default;

GameServices::Builder& GameServices::Builder::SetOnAuthActionStarted(AuthActionStartedCallback callback) {
    started_ = std::move(callback);
    return *this;
}

GameServices::Builder& GameServices::Builder::SetOnAuthActionFinished(AuthActionFinishedCallback callback) {
    finished_ = std::move(callback);
    return *this;
}

GameServices::Builder& GameServices::Builder::SetDefaultOnLog(LogLevel level) {
    logLevel_ = level;
    return *this;
}

// Returns null for an invalid configuration. The callbacks are copied, not moved, so one builder
// can create several services.
std::unique_ptr<GameServices> GameServices::Builder::Create(const PlatformConfiguration& configuration) {
    if (!configuration.Valid()) {
        __android_log_write(ANDROID_LOG_ERROR, "PlayGames", "invalid platform configuration: no service made");
        return nullptr;
    }
    auto core = std::make_shared<ServiceCore>();
    core->backend = serviceBackend();
    if (!core->backend) core->backend = std::make_shared<LocalBackend>(engine::UserDefault::dataDir());
    core->onStarted = started_;
    core->onFinished = finished_;
    core->logLevel = logLevel_;
    core->atFrames = gAnswersAtFrames;
    core->start();
    core->log(LogLevel::INFO, "service created");
    return std::unique_ptr<GameServices>(new GameServices(std::move(core)));
}

// The managers keep references to *core_, so core_ must be declared before them in the class:
// members are initialised in order of declaration.
GameServices::GameServices(std::shared_ptr<ServiceCore> core)
    : core_(std::move(core)), achievements_(*core_), leaderboards_(*core_), players_(*core_) {}

// Stopped explicitly because an answer being delivered may hold the core a little longer than this
// object lives.
GameServices::~GameServices() {
    core_->stop();
}

// The result of the last finished authorisation: during a sign-out it stays true until the backend
// has answered.
bool GameServices::IsAuthorized() {
    return core_->authorized;
}

void GameServices::StartAuthorizationUI() {
    core_->startAuth(AuthOperation::SIGN_IN);
}

void GameServices::SignOut() {
    core_->startAuth(AuthOperation::SIGN_OUT);
}

std::shared_ptr<ServiceBackend> GameServices::backend() const {
    return core_->backend;
}

}  // namespace gpg
