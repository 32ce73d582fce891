// The engine without background threads (the web page's build): the work that would go to a
// thread of its own runs on the thread that hands it over, before the call returns, with the
// results the threads give.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets.h"
#include "engine/screenshot_writer.h"
#include "engine/texture.h"
#include "engine/user_default.h"
#include "engine/worker_pool.h"
#include "engine/worker_threads.h"
#include "temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The thread switch outlives a single test, so the fixture saves it and puts it back, leaving
// tests that run later in the same program with the setting they expect.
class WithoutBackgroundThreads : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before the switch is turned off, or TearDown would restore false.
        before_ = backgroundThreadsEnabled();
        setBackgroundThreadsEnabled(false);
    }
    void TearDown() override { setBackgroundThreadsEnabled(before_); }
    testsupport::TempDir dir{"no-threads"};

private:
    bool before_ = true;
};

TEST_F(WithoutBackgroundThreads, PooledWorkRunsHereAndIsReadyWhenHandedOver) {
    WorkerPool pool(4, 2);
    for (WorkerPool::Urgency urgency : {WorkerPool::Urgency::Now, WorkerPool::Urgency::Later}) {
        EXPECT_EQ(pool.threads(urgency), 0);
        std::thread::id ranOn;
        // The job writes ranOn through a reference and the next line reads it without waiting on
        // the future, which is sound only because the job has finished inside post.
        std::future<void> done = pool.post([&] { ranOn = std::this_thread::get_id(); }, urgency);
        EXPECT_EQ(ranOn, std::this_thread::get_id());
        // A zero wait only asks for the state: a job still pending would give timeout, a deferred
        // one deferred.
        EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        // The job throws on this very thread, yet the exception must not leave post: it is held in
        // the future until get rethrows it.
        std::future<void> failed = pool.post([] { throw std::runtime_error("no picture"); }, urgency);
        EXPECT_THROW(failed.get(), std::runtime_error);
    }
}

TEST_F(WithoutBackgroundThreads, ScreenshotsAreOnDiskWhenWriteReturnsAndFailuresAreReported) {
    ScreenshotWriter writer;
    const Image red(130, 200, {255, 0, 0, 255});  // rows for three bands with threads, one without
    const std::string shot = (dir.path() / "shot.png").string();
    writer.write(red, shot);
    ASSERT_TRUE(fs::exists(shot));
    const Image back = Image::loadFile(shot);
    EXPECT_EQ(back.width, 130);
    EXPECT_EQ(back.rgba, red.rgba);
    // Neither folder exists, so this write fails, but the call itself must not throw; the error
    // waits for finish.
    writer.write(red, (dir.path() / "missing" / "folder" / "x.png").string());
    std::vector<std::string> announced;
    EXPECT_THROW(writer.finish([&](const std::string& f) { announced.push_back(f); }), AssetError);
    // The good file is announced even though finish throws, and the failed one is not.
    EXPECT_EQ(announced, std::vector<std::string>{shot});
}

TEST_F(WithoutBackgroundThreads, SettingsAreOnDiskWhenTheFlushReturns) {
    UserDefault::setDataDir(dir.path().string());
    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("cheerys", 12);
    settings->flush();
    // Read before waitForWrites, so that flush alone must have put the value on disk.
    std::ifstream file(dir.path() / UserDefault::kFileName, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("cheerys=12\n"), std::string::npos) << text;
    EXPECT_TRUE(settings->waitForWrites());
    UserDefault::setDataDir((dir.path() / "later").string());  // the test's folder is let go
}

}  // namespace
