// The pool of replaying workers, with a stand-in worker: each way a replay can end comes back
// as its outcome, a crashed or runaway worker is replaced, and a full queue refuses at once.

#include "verifier_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

namespace {

using server::Replay;

server::VerifierSettings fakeSettings(int workers, int queue) {
    server::VerifierSettings s;
    s.program = KAVAROO_FAKE_WORKER;
    s.workers = workers;
    s.queueCapacity = queue;
    s.cpuSeconds = 1;
    return s;
}

Replay verify(server::VerifierPool& pool, const std::string& file) {
    auto promise = std::make_shared<std::promise<Replay>>();
    auto result = promise->get_future();
    EXPECT_TRUE(pool.submit(file, [promise](const Replay& r) { promise->set_value(r); }));
    return result.get();
}

TEST(VerifierPool, EachEndOfAReplayComesBackAndTheWorkerIsReplaced) {
    server::VerifierPool pool(fakeSettings(1, 4));
    struct Case {
        const char* file;
        Replay::Outcome outcome;
        const char* reasonPart;
    };
    // One worker for all: after each crash or runaway the next run finds a fresh one.
    const Case cases[] = {
        {"holds 1234 600", Replay::Outcome::Holds, ""},
        {"crash", Replay::Outcome::Crashed, "crashed"},
        {"holds 7 60", Replay::Outcome::Holds, ""},
        {"differs", Replay::Outcome::Differs, "frame 60"},
        {"spin", Replay::Outcome::OverCpu, "CPU"},
        {"exit", Replay::Outcome::Crashed, "exited"},
        {"garbage", Replay::Outcome::Unreadable, "not a run file"},
        {"holds 99 6000", Replay::Outcome::Holds, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Replay r = verify(pool, c.file);
        EXPECT_EQ(r.outcome, c.outcome) << r.reason;
        EXPECT_NE(r.reason.find(c.reasonPart), std::string::npos) << r.reason;
    }
    Replay held = verify(pool, "holds 1234 600");
    EXPECT_EQ(held.distance, 1234);
    EXPECT_EQ(held.frames, 600);
}

TEST(VerifierPool, AFullQueueRefusesAtOnceAndStopAnswersWhatWaits) {
    // One worker busy spinning until its cap, two places in the queue: the fourth run is refused.
    server::VerifierPool pool(fakeSettings(1, 2));
    std::mutex m;
    std::condition_variable cv;
    std::vector<Replay::Outcome> outcomes;
    auto record = [&](const Replay& r) {
        std::lock_guard lock(m);
        outcomes.push_back(r.outcome);
        cv.notify_all();
    };
    ASSERT_TRUE(pool.submit("spin", record));
    // The spinning run leaves the queue for the worker; wait until it has.
    for (int i = 0; i < 2000 && pool.queued() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(pool.submit("holds 1 60", record));
    ASSERT_TRUE(pool.submit("holds 2 60", record));
    EXPECT_EQ(pool.queued(), 2);
    EXPECT_FALSE(pool.submit("holds 3 60", record));
    pool.stop();
    EXPECT_FALSE(pool.submit("holds 4 60", record));
    std::lock_guard lock(m);
    EXPECT_EQ(outcomes,
              (std::vector<Replay::Outcome>{Replay::Outcome::OverCpu, Replay::Outcome::Holds, Replay::Outcome::Holds}));
}

TEST(VerifierPool, ManyRunsOnSeveralWorkersEachGetTheirOwnReplay) {
    server::VerifierPool pool(fakeSettings(4, 16));
    std::atomic<int> held{0};
    std::vector<std::future<void>> waits;
    for (int i = 0; i < 16; ++i) {
        auto p = std::make_shared<std::promise<void>>();
        waits.push_back(p->get_future());
        ASSERT_TRUE(pool.submit("holds " + std::to_string(i) + " 60", [p, &held, i](const Replay& r) {
            if (r.outcome == Replay::Outcome::Holds && r.distance == i) ++held;
            p->set_value();
        }));
    }
    for (auto& w : waits) w.wait();
    EXPECT_EQ(held.load(), 16);
}

}  // namespace
