// The Play Games service object: its handlers run on the service's own thread, in order, with
// the statuses that its backend gives. Waits use condition variables with generous timeouts.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/director.h"
#include "engine/scheduler.h"
#include "engine/user_default.h"
#include "gpg/gpg.h"
#include "services/deployment.h"
#include "services/jni_helper.h"
#include "temp_dir.h"

using namespace std::chrono_literals;
using gpg::AuthOperation;
using gpg::AuthStatus;

namespace {

// An upper limit only: a wait returns as soon as its condition holds, so just a failing test takes
// this long.
constexpr auto kTimeout = 20s;

// What the handlers saw, written on the service thread, read by the test.
struct Recorder {
    // The thread is noted with each event so that a test can tell where the handler ran.
    struct Event {
        std::string what;  // "started SIGN_IN", "finished SIGN_IN VALID", "ui VALID", ...
        std::thread::id thread;
    };
    // Guards events, which the service thread adds to while the test reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;

    // Called inside a handler, so the id noted is that of the thread the handler runs on. The lock
    // is released before the notification, so the woken test can take it straight away.
    void add(std::string what) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back({std::move(what), std::this_thread::get_id()});
        }
        changed.notify_all();
    }
    // Waits until `n` events have arrived.
    bool waitFor(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        // Counts all events since the list was last emptied, not those since the call: after a
        // sign-in has left two, waiting for one more means asking for 3. Events that came before
        // the call count too, so none is missed. Returns false when the time runs out.
        return changed.wait_for(lock, kTimeout, [&] { return events.size() >= n; });
    }
    // Hands out a copy made under the lock, so events that arrive later do not change what the
    // test compares.
    std::vector<std::string> names() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const Event& e : events) out.push_back(e.what);
        return out;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::thread::id> out;
        for (const Event& e : events) out.push_back(e.thread);
        return out;
    }
};

// Joins a real service to a scripted backend and a recorder. A test sets the script, calls
// create(), makes requests and waits on rec until the expected number of events is there, since
// the handlers run on another thread.
class GameServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = std::make_shared<gpg::ScriptedBackend>();
        gpg::setServiceBackend(backend);
    }
    void TearDown() override {
        // The service must go first. Its handlers write to rec, and members are destroyed in
        // reverse order, so rec would otherwise be gone before the service that uses it.
        services.reset();
        gpg::setServiceBackend(nullptr);
    }

    void create() {
        gpg::AndroidPlatformConfiguration configuration;
        // Create() returns null for a configuration without an activity.
        configuration.SetActivity(services::JniHelper::getActivity());
        services = gpg::GameServices::Builder()
                       .SetOnAuthActionStarted(
                           [this](AuthOperation op) { rec.add(std::string("started ") + gpg::DebugString(op)); })
                       .SetOnAuthActionFinished([this](AuthOperation op, AuthStatus status) {
                           rec.add(std::string("finished ") + gpg::DebugString(op) + " " + gpg::DebugString(status));
                       })
                       .SetDefaultOnLog(gpg::LogLevel::VERBOSE)
                       .Create(configuration);
        ASSERT_NE(services, nullptr);
    }
    void signIn() {
        size_t before = rec.names().size();
        services->StartAuthorizationUI();
        // A sign-in gives two events, started and finished, whether it succeeds or fails. Counting
        // from what was there before lets this be used after other events.
        ASSERT_TRUE(rec.waitFor(before + 2));
    }

    std::shared_ptr<gpg::ScriptedBackend> backend;
    std::unique_ptr<gpg::GameServices> services;
    Recorder rec;
};

TEST_F(GameServicesTest, SignInCallsStartedThenFinishedOnTheServiceThread) {
    create();
    EXPECT_FALSE(services->IsAuthorized());
    services->StartAuthorizationUI();
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_EQ(rec.names(), (std::vector<std::string>{"started SIGN_IN", "finished SIGN_IN VALID"}));
    auto threads = rec.threads();
    EXPECT_NE(threads[0], std::this_thread::get_id());
    // Differing from the test's thread is not enough: both handlers must have run on one and the
    // same thread.
    EXPECT_EQ(threads[0], threads[1]);
    EXPECT_TRUE(services->IsAuthorized());
    EXPECT_EQ(backend->requests(), std::vector<std::string>{"signIn"});
}

TEST_F(GameServicesTest, FailedSignInsReportTheirStatusAndLeaveTheServiceSignedOut) {
    for (AuthStatus status : {AuthStatus::ERROR_CANCELED, AuthStatus::ERROR_TIMEOUT, AuthStatus::ERROR_NETWORK,
                              AuthStatus::ERROR_INTERNAL, AuthStatus::ERROR_NOT_AUTHORIZED}) {
        SCOPED_TRACE(gpg::DebugString(status));
        gpg::ScriptedBackend::Script script;
        script.signInStatus = status;
        backend->setScript(script);
        // The old service has to be gone before the recorder is emptied below, because events is
        // cleared there without taking the mutex.
        services.reset();
        backend->clearRequests();
        rec.events.clear();
        create();
        signIn();
        EXPECT_EQ(rec.names().back(), std::string("finished SIGN_IN ") + gpg::DebugString(status));
        EXPECT_FALSE(services->IsAuthorized());

        // Requests that need a player are refused, not queued for later.
        services->Achievements().Unlock(ACH_MILES_200);
        services->Leaderboards().SubmitScore(LEADERBOARD_MILES, 500);
        services->Achievements().ShowAllUI(
            [this](const gpg::UIStatus& s) { rec.add(std::string("ui ") + gpg::DebugString(s)); });
        // Two events come from the sign-in and the third from the screen. Unlock and SubmitScore
        // report nothing, but they were asked first and requests run in order, so the screen's
        // answer shows that they have been dealt with as well.
        ASSERT_TRUE(rec.waitFor(3));
        EXPECT_EQ(rec.names().back(), "ui ERROR_NOT_AUTHORIZED");
        // The refused requests never reached the backend.
        EXPECT_EQ(backend->requests(), std::vector<std::string>{"signIn"});
    }
}

TEST_F(GameServicesTest, SignOutFinishesWithTheBackendStatusAndDeauthorises) {
    create();
    signIn();
    ASSERT_TRUE(services->IsAuthorized());
    services->SignOut();
    // Events 0 and 1 belong to the sign-in, 2 and 3 to the sign-out. The status that ends a
    // sign-out here is ERROR_NOT_AUTHORIZED, so a handler cannot take it by itself for a failed
    // sign-in; the operation tells them apart.
    ASSERT_TRUE(rec.waitFor(4));
    EXPECT_EQ(rec.names()[2], "started SIGN_OUT");
    EXPECT_EQ(rec.names()[3], "finished SIGN_OUT ERROR_NOT_AUTHORIZED");
    EXPECT_FALSE(services->IsAuthorized());
}

TEST_F(GameServicesTest, HeldAnswerKeepsTheServiceUnauthorisedUntilReleased) {
    create();
    // Must come before the request, or the backend could answer at once and nothing would be held.
    backend->hold();
    services->StartAuthorizationUI();
    // Once the backend has the request, the first sign-in is certain to be under way when the
    // second is made.
    ASSERT_TRUE(backend->waitForRequests(1, kTimeout));
    ASSERT_TRUE(rec.waitFor(1));
    // A second sign-in while the first runs is ignored.
    services->StartAuthorizationUI();
    services->Players().FetchSelf([this](const gpg::PlayerManager::FetchSelfResponse& r) {
        rec.add(std::string("player ") + gpg::DebugString(r.status));
    });
    ASSERT_TRUE(rec.waitFor(2));  // the fetch is refused: not yet authorised
    // A single "started" shows that the second sign-in called no handler, not even to say that it
    // was refused. The fetch, in contrast, does get an answer.
    EXPECT_EQ(rec.names(), (std::vector<std::string>{"started SIGN_IN", "player ERROR_NOT_AUTHORIZED"}));
    EXPECT_FALSE(services->IsAuthorized());
    EXPECT_EQ(backend->heldAnswers(), 1u);

    backend->release();
    ASSERT_TRUE(rec.waitFor(3));
    EXPECT_EQ(rec.names().back(), "finished SIGN_IN VALID");
    EXPECT_TRUE(services->IsAuthorized());
    // Neither the second sign-in nor the refused fetch was passed on, not even after the release.
    EXPECT_EQ(backend->requests(), std::vector<std::string>{"signIn"});
}

// The state manager asks for the player from inside its finished handler.
TEST_F(GameServicesTest, FinishedHandlerCanFetchThePlayer) {
    struct Case {
        gpg::ResponseStatus status;
        std::string want;
    };
    // The text is the status, the id and the name, joined by spaces. On a timeout the id and the
    // name are empty, so two spaces are left at the end of the expected string.
    for (const Case& c : {Case{gpg::ResponseStatus::VALID, "player VALID scripted-player Scripted Player"},
                          Case{gpg::ResponseStatus::ERROR_TIMEOUT, "player ERROR_TIMEOUT  "}}) {
        gpg::ScriptedBackend::Script script;
        script.fetchStatus = c.status;
        backend->setScript(script);
        // Declared before the service so that it is destroyed after it; the handlers hold a
        // reference to it.
        Recorder local;
        gpg::AndroidPlatformConfiguration configuration;
        configuration.SetActivity(services::JniHelper::getActivity());
        // The handler needs the service, which does not exist until Create() returns. It therefore
        // holds a reference to this pointer, which is filled in before the sign-in is asked and so
        // before the handler can read it.
        gpg::GameServices* raw = nullptr;
        auto made = gpg::GameServices::Builder()
                        .SetOnAuthActionFinished([&](AuthOperation, AuthStatus status) {
                            if (status != AuthStatus::VALID) return;
                            raw->Players().FetchSelf([&](const gpg::PlayerManager::FetchSelfResponse& r) {
                                local.add(std::string("player ") + gpg::DebugString(r.status) + " " + r.data.Id() +
                                          " " + r.data.Name());
                            });
                        })
                        .Create(configuration);
        raw = made.get();
        raw->StartAuthorizationUI();
        ASSERT_TRUE(local.waitFor(1));
        EXPECT_EQ(local.names(), std::vector<std::string>{c.want});
        EXPECT_NE(local.threads()[0], std::this_thread::get_id());
    }
}

TEST_F(GameServicesTest, RequestsReachTheBackendInOrderAndScreensAnswerWithTheScriptedStatus) {
    gpg::ScriptedBackend::Script script;
    script.uiStatus = gpg::UIStatus::ERROR_CANCELED;
    backend->setScript(script);
    create();
    signIn();
    services->Achievements().Unlock(ACH_MILES_200);
    // The score is 2^64 - 1, the largest 64-bit unsigned value. All 20 digits must reach the
    // backend, which a signed number or a double on the way would not allow.
    services->Leaderboards().SubmitScore(LEADERBOARD_MILES, 18446744073709551615ull);
    services->Leaderboards().ShowUI(LEADERBOARD_MILES, [this](const gpg::UIStatus& s) {
        rec.add(std::string("leaderboard ") + gpg::DebugString(s));
    });
    services->Achievements().ShowAllUI(
        [this](const gpg::UIStatus& s) { rec.add(std::string("achievements ") + gpg::DebugString(s)); });
    // Two events from the sign-in and one from each screen. The unlock and the score are seen only
    // in the backend's list, which also shows that the four requests kept their order.
    ASSERT_TRUE(rec.waitFor(4));
    EXPECT_EQ(rec.names()[2], "leaderboard ERROR_CANCELED");
    EXPECT_EQ(rec.names()[3], "achievements ERROR_CANCELED");
    EXPECT_EQ(backend->requests(),
              (std::vector<std::string>{"signIn", std::string("unlock ") + ACH_MILES_200,
                                        std::string("submit ") + LEADERBOARD_MILES + " 18446744073709551615",
                                        std::string("showLeaderboard ") + LEADERBOARD_MILES, "showAchievements"}));
}

TEST_F(GameServicesTest, AnswerAfterTheServiceIsGoneReachesNoHandler) {
    create();
    backend->hold();
    services->StartAuthorizationUI();
    ASSERT_TRUE(backend->waitForRequests(1, kTimeout));
    ASSERT_TRUE(rec.waitFor(1));
    // The service goes while its answer is still held. The release that follows has an answer to
    // give but no service to take it, so only the started event remains.
    services.reset();
    backend->release();
    EXPECT_EQ(rec.names(), std::vector<std::string>{"started SIGN_IN"});
}

TEST_F(GameServicesTest, NoServiceWithoutAnActivity) {
    gpg::AndroidPlatformConfiguration configuration;
    EXPECT_EQ(gpg::GameServices::Builder().Create(configuration), nullptr);
}

// The desktop default: the local backend over the data folder, kept across a restart.
TEST_F(GameServicesTest, LocalBackendKeepsUnlocksAndScoresAcrossARestart) {
    // Null drops the scripted backend that SetUp chose and brings back the default. This and the
    // data folder must both be set before create().
    gpg::setServiceBackend(nullptr);
    const testsupport::TempDir tempDir("services-gpg");
    const std::filesystem::path dir = tempDir.path() / "data";  // made by the first save
    std::string oldDir = engine::UserDefault::dataDir();
    engine::UserDefault::setDataDir(dir.string());

    create();
    ASSERT_NE(std::dynamic_pointer_cast<gpg::LocalBackend>(services->backend()), nullptr);
    signIn();
    EXPECT_EQ(rec.names()[1], "finished SIGN_IN VALID");
    services->Achievements().Unlock(ACH_MILES_1000);
    services->Leaderboards().SubmitScore(LEADERBOARD_MILES, 1234);
    // Requests run in order: once the player has come, the two before it are done.
    services->Players().FetchSelf(
        [this](const gpg::PlayerManager::FetchSelfResponse& r) { rec.add(std::string("player ") + r.data.Name()); });
    ASSERT_TRUE(rec.waitFor(3));
    EXPECT_EQ(rec.names()[2], "player Player");
    // The first service is let go before the second is made, so what the second knows can only
    // have come from the folder.
    services.reset();
    create();
    auto local = std::dynamic_pointer_cast<gpg::LocalBackend>(services->backend());
    ASSERT_NE(local, nullptr);
    // Nobody has signed in on the second service: what was kept can be read from the backend
    // without that.
    EXPECT_TRUE(local->isUnlocked(ACH_MILES_1000));
    EXPECT_EQ(local->bestScore(LEADERBOARD_MILES), 1234u);
    EXPECT_TRUE(std::filesystem::exists(dir / gpg::LocalBackend::kFileName));

    // Lets go of the service before the folder setting is put back, and before tempDir leaves
    // scope at the end of the test.
    services.reset();
    engine::UserDefault::setDataDir(oldDir);
}

}  // namespace

// Answers at frames: nothing is answered between frames however long one waits, and step 4 of
// the frame answers a request with everything it leads to (here the finished handler's
// player fetch), still on the service thread; a request made after that step waits for the
// next frame. The main thread's work handed over by a handler runs in the frame after.
TEST_F(GameServicesTest, AtFramesEveryAnswerComesInStepFourOfTheFrame) {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    // Read when the service is created, which is why it can be switched off straight after
    // Create() and still hold for this one.
    gpg::setAnswersAtFrames(true);
    gpg::AndroidPlatformConfiguration configuration;
    configuration.SetActivity(services::JniHelper::getActivity());
    std::vector<std::string> seen;  // written on the service thread only while the main thread waits
    std::thread::id handlerThread;
    // Points at the fixture's own pointer, which is still empty while the handler is being built.
    // The handler looks through it only when it runs, and by then the new service is there.
    std::unique_ptr<gpg::GameServices>* self = &services;
    services = gpg::GameServices::Builder()
                   .SetOnAuthActionFinished([&, self](AuthOperation op, AuthStatus status) {
                       handlerThread = std::this_thread::get_id();
                       seen.push_back(std::string("finished ") + gpg::DebugString(op) + " " + gpg::DebugString(status));
                       (*self)->Players().FetchSelf([&](const gpg::PlayerManager::FetchSelfResponse& r) {
                           seen.push_back("player " + r.data.Name());
                           director->getScheduler()->runOnMainThread([&] { seen.push_back("main thread"); });
                       });
                   })
                   .Create(configuration);
    gpg::setAnswersAtFrames(false);  // for services made later
    ASSERT_NE(services, nullptr);

    services->StartAuthorizationUI();
    // The wait is meant to run out: until a frame runs, even the backend does not see the request.
    EXPECT_FALSE(backend->waitForRequests(1, 200ms)) << "no answer between frames";
    EXPECT_TRUE(seen.empty());
    director->mainLoop();
    EXPECT_TRUE(services->IsAuthorized());
    // One frame answered both the sign-in and the fetch made inside its handler. The task meant
    // for the main thread was queued in that same frame, so it is not in the list yet.
    EXPECT_EQ(seen, (std::vector<std::string>{"finished SIGN_IN VALID", "player Scripted Player"}));
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    director->mainLoop();
    EXPECT_EQ(seen.back(), "main thread");

    // Asked from a task of step 4 that runs after the frame's turn of the service: next frame.
    director->getScheduler()->runOnMainThread(
        [&] { director->getScheduler()->runOnMainThread([&] { services->SignOut(); }); });
    director->mainLoop();  // queues the inner task
    director->mainLoop();  // the service's turn comes first in step 4, then the sign-out is asked
    // The sign-out has been asked by now, but after the service's turn in this frame, so the
    // player is still signed in. The next frame answers it.
    EXPECT_TRUE(services->IsAuthorized());
    director->mainLoop();
    EXPECT_FALSE(services->IsAuthorized());
    EXPECT_EQ(backend->requests(), (std::vector<std::string>{"signIn", "fetchSelf", "signOut"}));
    // The handlers refer to seen, handlerThread and director, which are local to this test, so the
    // service must not live on until TearDown.
    services.reset();
    director->reset();
}
