#include "engine/user_default.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log.h"

using namespace engine;
namespace fs = std::filesystem;

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kavaroo-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        UserDefault::setDataDir(dir.string());
        Log::instance().clear();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file() const { return (dir / UserDefault::kFileName).string(); }
    void write(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
};

TEST_F(UserDefaultTest, MissingFileReadsDefaultsAndWrittenValuesSurviveARestart) {
    UserDefault* s = UserDefault::getInstance();
    EXPECT_EQ(s->getIntegerForKey("cheerys", 0), 0);
    EXPECT_EQ(s->getIntegerForKey("sound", 7), 7);
    s->setIntegerForKey("cheerys", 41);
    s->setIntegerForKey("Rabbitkilled", -3);
    ASSERT_TRUE(s->flush());
    s->reload();  // as a new process would
    EXPECT_EQ(s->getIntegerForKey("cheerys", 0), 41);
    EXPECT_EQ(s->getIntegerForKey("Rabbitkilled", 0), -3);
    EXPECT_FALSE(fs::exists(file() + ".tmp"));
    EXPECT_TRUE(Log::instance().lines().empty());
}

TEST_F(UserDefaultTest, CorruptFileGivesDefaultsALogLineAndStaysUntilTheNextWrite) {
    const char* corrupt[] = {"cheerys=12\nsound\n", "cheerys=twelve\n", "=5\n", "sound=99999999999999\n",
                             "\x01\x02garbage"};
    for (const char* text : corrupt) {
        write(text);
        UserDefault* s = UserDefault::getInstance();
        s->reload();
        Log::instance().clear();
        EXPECT_EQ(s->getIntegerForKey("cheerys", 0), 0) << text;
        ASSERT_EQ(Log::instance().lines().size(), 1u) << text;
        EXPECT_NE(Log::instance().lines()[0].find(file()), std::string::npos);
        EXPECT_NE(Log::instance().lines()[0].find("corrupt"), std::string::npos);
        EXPECT_EQ(read(), text);  // reading never rewrites it
    }
    UserDefault::getInstance()->setIntegerForKey("sound", 1);
    ASSERT_TRUE(UserDefault::getInstance()->flush());
    EXPECT_EQ(read(), "sound=1\n");
}

TEST_F(UserDefaultTest, UnwritableFolderReportsFailure) {
    UserDefault::setDataDir("/proc/no-such-dir/settings");
    UserDefault::getInstance()->setIntegerForKey("sound", 1);
    EXPECT_FALSE(UserDefault::getInstance()->flush());
    EXPECT_FALSE(Log::instance().lines().empty());
}
