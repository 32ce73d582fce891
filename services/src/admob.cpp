// Start-up of the advertising service, the call record and the behaviour settings.

#include "firebase/admob.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "admob_internal.h"
#include "engine/director.h"

namespace firebase {
namespace admob {
namespace detail {
namespace {

struct State {
    std::mutex mutex;
    // The newest calls, a ring of testing::kKeptCalls: the result screen makes two a frame for
    // as long as it shows, which must not cost memory without end.
    std::vector<testing::Call> calls;
    size_t oldest = 0;  // where the oldest kept call is, once the ring is full
    std::map<std::pair<std::string, std::string>, size_t> counts;  // every call by object and method
    std::map<std::string, int> instances;
    testing::Behaviour behaviour;
    bool placeholdersVisible = true;
    std::optional<uint64_t> lastImpression;  // the frame of the last interstitial shown
};

State& state() {
    static State* s = new State;  // never destroyed: ads may be used during exit
    return *s;
}

// Runs `task` in step 4 of the frame `frames` frames from now (a task queued during step 4
// runs in the next frame's step 4, so each re-queue is one frame).
void runAfterFrames(int frames, std::function<void()> task) {
    // With frames = 3 the task is queued three times, carrying 3, 2 and then 1, and the last of
    // these runs it. The lambda is mutable so that the task can be moved along instead of copied
    // at each step.
    engine::Director::getInstance()->getScheduler()->runOnMainThread([frames, task = std::move(task)]() mutable {
        if (frames <= 1) {
            task();
        } else {
            runAfterFrames(frames - 1, std::move(task));
        }
    });
}

}  // namespace

void record(const char* object, int instance, const char* method, std::string args, std::vector<const void*> handles) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.counts[{object, method}];
    testing::Call call{object, instance, method, std::move(args), std::move(handles)};
    if (s.calls.size() < testing::kKeptCalls) {
        s.calls.push_back(std::move(call));
    } else {
        s.calls[s.oldest] = std::move(call);
        s.oldest = (s.oldest + 1) % testing::kKeptCalls;
    }
}

int nextInstance(const char* object) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A name not seen before is inserted with 0, so its first object gets 1.
    return ++s.instances[object];
}

// The frame count is read once, at the start, so a later setBehaviour() does not change an
// operation under way. With 0 the callback has run and the future is complete before this returns;
// with a negative count neither ever happens.
Future<void> startOperation(int error, std::string message, std::function<void(int)> onComplete) {
    auto shared = std::make_shared<firebase::detail::FutureState>();
    auto finish = [shared, error, message = std::move(message), onComplete = std::move(onComplete)]() mutable {
        if (onComplete) onComplete(error);
        shared->complete(error, std::move(message));
    };
    // behaviour() returns a copy and has released the state's mutex by the time finish() runs.
    int frames = testing::behaviour().completionFrames;
    if (frames == 0) {
        finish();
    } else if (frames > 0) {
        runAfterFrames(frames, std::move(finish));
    }
    return Future<void>(shared);
}

bool interstitialMayFill(uint64_t frame) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (frame < static_cast<uint64_t>(std::max(0, s.behaviour.firstAdAfterFrames))) return false;
    return !s.lastImpression ||
           frame - *s.lastImpression >= static_cast<uint64_t>(std::max(0, s.behaviour.adSpacingFrames));
}

void noteInterstitialImpression(uint64_t frame) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lastImpression = frame;
}

// Ignores completionFrames, so the result is ready even when the settings delay other operations.
Future<void> completed(int error, std::string message) {
    auto shared = std::make_shared<firebase::detail::FutureState>();
    shared->complete(error, std::move(message));
    return Future<void>(shared);
}

}  // namespace detail

Future<void> Initialize(const App& app, const char* admob_app_id) {
    // Instance 0 marks a call on the service itself, since numbered objects start at 1. A null id
    // is recorded as "app_id=" with nothing after it.
    detail::record("admob", 0, "Initialize", std::string("app_id=") + (admob_app_id ? admob_app_id : ""), {&app});
    return detail::startOperation(kAdMobErrorNone, {});
}

Future<void> Initialize(const App& app) {
    detail::record("admob", 0, "Initialize", {}, {&app});
    return detail::startOperation(kAdMobErrorNone, {});
}

namespace testing {

std::vector<Call> calls() {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<Call> inOrder(s.calls.begin() + static_cast<std::ptrdiff_t>(s.oldest), s.calls.end());
    inOrder.insert(inOrder.end(), s.calls.begin(), s.calls.begin() + static_cast<std::ptrdiff_t>(s.oldest));
    return inOrder;
}

size_t count(const std::string& object, const std::string& method) {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.counts.find({object, method});
    return it == s.counts.end() ? 0 : it->second;
}

void clearCalls() {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
    s.oldest = 0;
    s.counts.clear();
}

void setBehaviour(const Behaviour& behaviour) {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.behaviour = behaviour;
}

Behaviour behaviour() {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.behaviour;
}

void setPlaceholdersVisible(bool visible) {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.placeholdersVisible = visible;
}

bool placeholdersVisible() {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.placeholdersVisible;
}

void reset() {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
    s.oldest = 0;
    s.counts.clear();
    s.instances.clear();
    s.behaviour = Behaviour{};
    s.placeholdersVisible = true;
    s.lastImpression.reset();
}

}  // namespace testing
}  // namespace admob

App* App::Create(const AppOptions& options, JNIEnv* env, jobject activity) {
    (void)options;
    // Recorded before the failure check, so a failed creation also appears in the record and uses
    // up a number.
    admob::detail::record("App", admob::detail::nextInstance("App"), "Create", {}, {env, activity});
    if (admob::testing::behaviour().appCreateFails) return nullptr;
    // Applications live until the process ends, as the game expects.
    static std::mutex mutex;
    // The vector holds pointers, so its growth does not move an App whose address was already
    // handed out.
    static std::vector<std::unique_ptr<App>> apps;
    std::lock_guard<std::mutex> lock(mutex);
    apps.push_back(std::unique_ptr<App>(new App(env, activity)));
    return apps.back().get();
}

}  // namespace firebase
