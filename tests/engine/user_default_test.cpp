/*
 * Takes settings through a real file and back, and checks what is kept, refused, logged or
 * reported as damaged. The usual path is set, flush, waitForWrites, then reload, after which the
 * next use reads the file again. The wait has to come before the file is looked at, since flush
 * alone does not promise that it is written. The store is reached through getInstance(), so each
 * test first points it at its own temporary folder and empties the log, whose lines are counted
 * exactly.
 */
#include "engine/user_default.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "engine/log.h"
#include "temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefault::setDataDir(dir.string());
        Log::instance().clear();
    }
    std::string file() const { return (dir / UserDefault::kFileName).string(); }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before a reload. Binary mode keeps the "\r\n" of one damage case as it is.
    void write(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string read() const {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Must be declared before dir, which is initialised from its path; the folder belongs to this
    // object.
    const testsupport::TempDir temp{"settings"};
    const fs::path dir = temp.path();
};

TEST_F(UserDefaultTest, MissingFileReadsDefaultsAndWrittenValuesSurviveARestart) {
    UserDefault* s = UserDefault::getInstance();
    EXPECT_EQ(s->getIntegerForKey("cheerys", 0), 0);
    EXPECT_EQ(s->getIntegerForKey("sound", 7), 7);
    s->setIntegerForKey("cheerys", 41);
    s->setIntegerForKey("Rabbitkilled", -3);
    s->flush();
    ASSERT_TRUE(s->waitForWrites());
    s->reload();  // as a new process would
    EXPECT_EQ(s->getIntegerForKey("cheerys", 0), 41);
    EXPECT_EQ(s->getIntegerForKey("Rabbitkilled", 0), -3);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{UserDefault::kFileName});  // no temporary file left
    EXPECT_TRUE(Log::instance().lines().empty());
}

TEST_F(UserDefaultTest, WrittenFileEndsWithItsChecksumLine) {
    UserDefault* s = UserDefault::getInstance();
    s->setIntegerForKey("cheerys", 34);
    s->flush();
    ASSERT_TRUE(s->waitForWrites());
    const std::string text = read();
    ASSERT_EQ(text.rfind("cheerys=34\n#end ", 0), 0u) << text;
    // The digits only stand in for a checksum of eight characters: 11 characters for the value
    // line and 14 for the end line make 25.
    EXPECT_EQ(text.size(), std::string("cheerys=34\n#end 01234567\n").size());
    s->reload();
    EXPECT_FALSE(s->damaged());
    EXPECT_TRUE(Log::instance().lines().empty());
}

// Whatever the damage, every line that still reads is kept, each bad line is logged, the
// file is reported damaged, and it stays as it is until the next write.
TEST_F(UserDefaultTest, DamagedFileKeepsEveryGoodLineAndSaysWhatIsWrong) {
    UserDefault* s = UserDefault::getInstance();
    s->setIntegerForKey("cheerys", 34);
    s->setIntegerForKey("sound", 1);
    s->flush();
    ASSERT_TRUE(s->waitForWrites());
    const std::string good = read();  // "cheerys=34\nsound=1\n#end ...\n"
    struct Case {
        const char* what;
        std::string text;
        int cheerys, sound;  // what reads back; -1: the default
        std::vector<std::string> logged;
    };
    // Each case lists one expected message per log line, in order. "cheerys=84" replaces the first
    // 10 characters of good and leaves the old checksum, so 84 is read but reported. A value cut
    // from 34 to 3 still reads as a number, and only the lacking end line gives it away. The bad
    // lines are, in turn, one without '=', one without a number, one without a key and one too
    // large for an int.
    const Case cases[] = {
        {"cut inside a value", "cheerys=3", 3, -1, {"has no end line"}},
        {"cut after a line", good.substr(0, good.find("#end")), 34, 1, {"has no end line"}},
        {"a digit changed", "cheerys=84" + good.substr(10), 84, 1, {"does not match its checksum"}},
        {"a bad line among good ones",
         "cheerys=12\nsound\nmusic=twelve\n=5\nlevel=99999999999999\n",
         12,
         -1,
         {"line 2 is damaged", "line 3 is damaged", "line 4 is damaged", "line 5 is damaged", "has no end line"}},
        {"garbage after the end line", good + "junk=1\n", 34, 1, {"line 4 comes after the end line"}},
        {"binary junk", "\x01\x02garbage", -1, -1, {"line 1 is damaged", "has no end line"}},
        {"a file from before end lines", "cheerys=7\r\nsound=0\r\n", 7, 0, {"has no end line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.text);
        s->reload();
        // reload() only forgets the values; the file is read at the first get below, which is why
        // clearing the log here does not lose the messages being tested.
        Log::instance().clear();
        EXPECT_EQ(s->getIntegerForKey("cheerys", -1), c.cheerys);
        EXPECT_EQ(s->getIntegerForKey("sound", -1), c.sound);
        EXPECT_TRUE(s->damaged());
        const auto& lines = Log::instance().lines();
        // Stops the test on a different count, so that the loop can index c.logged with i.
        ASSERT_EQ(lines.size(), c.logged.size()) << (lines.empty() ? "" : lines.back());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].find(file()), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find(c.logged[i]), std::string::npos) << lines[i];
        }
        EXPECT_EQ(read(), c.text);  // reading never rewrites it
    }
    s->setIntegerForKey("sound", 1);
    s->flush();
    ASSERT_TRUE(s->waitForWrites());
    s->reload();
    EXPECT_FALSE(s->damaged());
    EXPECT_EQ(s->getIntegerForKey("sound", 0), 1);
}

TEST_F(UserDefaultTest, KeysThatCannotBeStoredAreRefusedAndLoseNothing) {
    UserDefault* s = UserDefault::getInstance();
    s->setIntegerForKey("cheerys", 34);
    // Each of these would break the "key=value" line format. The last key needs its length of 5,
    // since without it the string would end at the NUL and become the valid key "nul".
    for (const std::string& key : {std::string(), std::string("a=b"), std::string("two\nlines"), std::string("cr\r"),
                                   std::string("nul\0x", 5)}) {
        Log::instance().clear();
        EXPECT_FALSE(s->setIntegerForKey(key, 1)) << key;
        ASSERT_EQ(Log::instance().lines().size(), 1u);
        EXPECT_NE(Log::instance().lines()[0].find("refused key"), std::string::npos);
    }
    s->flush();
    ASSERT_TRUE(s->waitForWrites());
    s->reload();
    EXPECT_EQ(s->getIntegerForKey("cheerys", 0), 34);
    EXPECT_FALSE(s->damaged());
}

// Any keys and values the game may set come back from the file exactly as set.
TEST_F(UserDefaultTest, FlushThenLoadGivesTheSameValues) {
    UserDefault* s = UserDefault::getInstance();
    // A fixed start repeats the same keys and values in every run, so a failing round can be
    // reproduced. It must not be zero: shifts and xors of zero stay zero.
    uint64_t state = 0x9e3779b97f4a7c15ull;
    auto next = [&] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    for (int round = 0; round < 200; ++round) {
        // The order matters: the values are forgotten first, then the file is removed before
        // anything reads it again, so each round starts from an empty store.
        s->reload();
        fs::remove(file());
        std::map<std::string, int> expected;
        const int keys = static_cast<int>(next() % 12);
        for (int k = 0; k < keys; ++k) {
            std::string key(1 + next() % 6, ' ');
            for (char& c : key) c = static_cast<char>(next() % 256);  // any byte, '#', NUL, '=' and CR included
            const uint64_t pick = next() % 4;
            // A quarter of the picks give each end of the int range, the rest -2000000 to 2000000.
            // The cast to int64_t comes before the subtraction, which would wrap round in unsigned
            // arithmetic.
            const int value = pick == 0   ? INT32_MIN
                              : pick == 1 ? INT32_MAX
                                          : static_cast<int>(static_cast<int64_t>(next() % 4000001) - 2000000);
            if (s->setIntegerForKey(key, value)) expected[key] = value;
            // Ties the two answers together: a set succeeds exactly when isValidKey accepts the
            // key. Setting a key twice in a round replaces the value in both the store and the
            // map.
            EXPECT_EQ(UserDefault::isValidKey(key), expected.count(key) > 0);
        }
        s->flush();
        ASSERT_TRUE(s->waitForWrites());
        s->reload();
        Log::instance().clear();
        // value ^ 1 flips the lowest bit, so the default always differs from the expected value
        // and a lost key cannot pass.
        for (const auto& [key, value] : expected) EXPECT_EQ(s->getIntegerForKey(key, value ^ 1), value);
        EXPECT_FALSE(s->damaged());
        EXPECT_TRUE(Log::instance().lines().empty()) << Log::instance().lines()[0];
    }
}

// The flush seen from outside: the temporary file is synced before the rename and the folder
// after it, or a power cut could leave an empty settings file.
TEST_F(UserDefaultTest, FlushSyncsTheFileBeforeTheRenameAndTheFolderAfter) {
    // The test runs itself a second time under strace. The variable marks that inner run, which
    // only flushes and returns; without this branch each run would start another.
    if (std::getenv("KAVAROO_TRACED_FLUSH")) {
        UserDefault::getInstance()->setIntegerForKey("cheerys", 1);
        UserDefault::getInstance()->flush();
        ASSERT_TRUE(UserDefault::getInstance()->waitForWrites());
        return;
    }
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const fs::path trace = dir / "trace.txt";
    // The path uses this process's id because "self" would name whichever process opens it. -f
    // follows threads too, so calls made off the main thread are in the trace, and the filter
    // keeps the inner run to this one test.
    const std::string command =
        "KAVAROO_TRACED_FLUSH=1 strace -f -qq -o " + trace.string() +
        " -e trace=openat,fsync,fdatasync,rename,renameat,renameat2,close /proc/" + std::to_string(::getpid()) +
        "/exe --gtest_filter=" + ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
        ::testing::UnitTest::GetInstance()->current_test_info()->name() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "cannot trace here: " << command;
    std::ifstream in(trace);
    std::vector<std::string> steps;  // "sync file", "rename", "sync folder" in the order seen
    std::string tempFd, folderFd;
    for (std::string line; std::getline(in, line);) {
        // The result of a traced call follows the last "= ", so a line ending in ") = 5" gives
        // "5". Sync calls show only that number, not a path, and are matched through "(5)" to the
        // file or folder opened last.
        auto fdOf = [&] { return line.substr(line.rfind("= ") + 2); };
        if (line.find("openat(") != std::string::npos && line.find("settings.txt.tmp-") != std::string::npos)
            tempFd = fdOf();
        else if (line.find("openat(") != std::string::npos && line.find("O_DIRECTORY") != std::string::npos)
            folderFd = fdOf(), tempFd.clear();  // the number may be the temporary file's, closed
        else if (line.find("rename") != std::string::npos && line.find("settings.txt.tmp") != std::string::npos)
            steps.push_back("rename");
        else if (line.find("sync(") != std::string::npos && !tempFd.empty() &&
                 line.find("(" + tempFd + ")") != std::string::npos)
            steps.push_back("sync file");
        else if (line.find("sync(") != std::string::npos && !folderFd.empty() &&
                 line.find("(" + folderFd + ")") != std::string::npos)
            steps.push_back("sync folder");
    }
    // The whole list is compared, so a step that is lacking, repeated or out of place fails.
    EXPECT_EQ(steps, (std::vector<std::string>{"sync file", "rename", "sync folder"}));
}

TEST_F(UserDefaultTest, UnwritableFolderReportsFailure) {
    // No folder can be made under /proc, even by root, so the write fails whoever runs the test.
    UserDefault::setDataDir("/proc/no-such-dir/settings");
    UserDefault::getInstance()->setIntegerForKey("sound", 1);
    UserDefault::getInstance()->flush();
    EXPECT_FALSE(UserDefault::getInstance()->waitForWrites());
    ASSERT_EQ(Log::instance().lines().size(), 1u);
    EXPECT_EQ(Log::instance().lines()[0].rfind("settings: cannot write /proc/no-such-dir/settings/settings.txt (", 0),
              0u)
        << Log::instance().lines()[0];
}
