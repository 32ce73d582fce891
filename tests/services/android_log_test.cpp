/*
 * Checks the in-memory Android log: the calls declared in android/log.h put lines in, and the
 * functions of services read them back, count them, cap them or echo them to standard error. The
 * store is shared by the whole process, so the fixture empties it and sets a large capacity around
 * each test. A test that lowers the capacity or turns the echo on therefore affects the lines
 * logged after it.
 */
#include "services/android_log.h"

#include <gtest/gtest.h>

#include "android/log.h"

using services::AndroidLogLine;

namespace {

class AndroidLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        services::clearAndroidLog();
        services::setAndroidLogCapacity(100000);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(AndroidLogTest, LinesAreKeptWithTagAndPriority) {
    __android_log_print(ANDROID_LOG_DEBUG, "main", "launch hook");
    __android_log_print(ANDROID_LOG_INFO, "TeapotNativeActivity", "Sign in finished with a result of %d", -3);
    // Unlike the print call, the write call takes its text as it is: the %d stays, and the newline
    // at the end is dropped.
    __android_log_write(ANDROID_LOG_WARN, "PlayGames", "as it is: %d\n");

    std::vector<AndroidLogLine> want = {
        {ANDROID_LOG_DEBUG, "main", "launch hook"},
        {ANDROID_LOG_INFO, "TeapotNativeActivity", "Sign in finished with a result of -3"},
        {ANDROID_LOG_WARN, "PlayGames", "as it is: %d"},
    };
    EXPECT_EQ(services::androidLogLines(), want);
    EXPECT_EQ(services::androidLogCount("main", "launch hook"), 1u);
    EXPECT_EQ(services::androidLogCount("main", "launch hook", ANDROID_LOG_DEBUG), 1u);
    EXPECT_EQ(services::androidLogCount("main", "launch hook", ANDROID_LOG_INFO), 0u);
    EXPECT_EQ(services::androidLogCount("other", "launch hook"), 0u);
}

TEST_F(AndroidLogTest, PriorityConstantsHaveTheirAndroidValues) {
    EXPECT_EQ(ANDROID_LOG_VERBOSE, 2);
    EXPECT_EQ(ANDROID_LOG_DEBUG, 3);
    EXPECT_EQ(ANDROID_LOG_INFO, 4);
    EXPECT_EQ(ANDROID_LOG_WARN, 5);
    EXPECT_EQ(ANDROID_LOG_ERROR, 6);
}

TEST_F(AndroidLogTest, LongLinesAreKeptWhole) {
    std::string longText(5000, 'x');
    // The result is the full formatted length, 5000 + 1 characters, so no fixed buffer may cut the
    // text.
    int n = __android_log_print(ANDROID_LOG_INFO, "t", "%s!", longText.c_str());
    EXPECT_EQ(n, 5001);
    ASSERT_EQ(services::androidLogLines().size(), 1u);
    EXPECT_EQ(services::androidLogLines()[0].text, longText + "!");
}

TEST_F(AndroidLogTest, CapacityDropsTheOldestLines) {
    services::setAndroidLogCapacity(2);
    for (int i = 1; i <= 3; ++i) __android_log_print(ANDROID_LOG_INFO, "t", "%d", i);
    auto lines = services::androidLogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "2");
    EXPECT_EQ(lines[1].text, "3");
}

// Not in the web build: under node the standard error of the program cannot be captured.
#if !defined(__EMSCRIPTEN__)
TEST_F(AndroidLogTest, EchoWritesLogcatStyleLinesToStandardError) {
    services::setAndroidLogEcho(true);
    ::testing::internal::CaptureStderr();
    __android_log_print(ANDROID_LOG_INFO, "TeapotNativeActivity", "Created");
    // The echo goes off before the second line, so the capture must hold the first one alone.
    services::setAndroidLogEcho(false);
    __android_log_print(ANDROID_LOG_INFO, "TeapotNativeActivity", "not echoed");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "I/TeapotNativeActivity: Created\n");
}
#endif

}  // namespace
