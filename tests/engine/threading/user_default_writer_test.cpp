// The settings file written on its own thread: the game flushes at every coin while earlier
// flushes are still being written, reads its values without waiting, and after the wait (or
// the store's end) the file holds the last values, complete.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "engine/log.h"
#include "engine/user_default.h"
#include "temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class UserDefaultWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefault::setDataDir(dir.string());  // the folder is made by the first write
        Log::instance().clear();
    }
    void TearDown() override { UserDefault::setDataDir("."); }
    std::string fileText() const {
        std::ifstream in(dir / UserDefault::kFileName, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    const testsupport::TempDir temp{"settings-writer"};
    const fs::path dir = temp.path() / "settings";
};

#if defined(__linux__)
// The threads of this process by id, each with its niceness (field 19 of its stat).
std::map<std::string, int> threadNiceness() {
    std::map<std::string, int> niceness;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        const size_t close = stat.rfind(')');  // the thread's name may hold spaces
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 19 && fields >> field; ++i)
            if (i == 19) niceness[task.path().filename().string()] = std::stoi(field);
    }
    return niceness;
}

// A write woken by the disk must not cut into a frame: the writer runs at the lowest
// priority, and the threads that were there before (the main thread among them) keep theirs.
// (A sanitizer may start a helper thread of its own meanwhile; it is not the writer.)
TEST_F(UserDefaultWriterTest, TheWriterThreadRunsAtTheLowestPriorityAndLeavesTheOthersAlone) {
    const std::map<std::string, int> before = threadNiceness();
    UserDefault store;
    store.setIntegerForKey("cheerys", 1);
    store.flush();
    ASSERT_TRUE(store.waitForWrites());
    int lowered = 0;
    for (const auto& [id, nice] : threadNiceness()) {
        if (before.count(id))
            EXPECT_EQ(nice, before.at(id)) << "thread " << id << " was there before the store";
        else if (nice == 19)
            ++lowered;
    }
    EXPECT_EQ(lowered, 1) << "the writer, alone";
}

// The writer starts when the settings are first read (a scene's set-up), so the frame of the
// first coin's flush starts no thread; nothing is written, and no folder made, before it.
TEST_F(UserDefaultWriterTest, TheFirstFlushStartsNoThread) {
    UserDefault store;
    EXPECT_EQ(store.getIntegerForKey("cheerys", 0), 0);
    const size_t before = threadNiceness().size();
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(store.waitForWrites());
    store.setIntegerForKey("cheerys", 1);
    store.flush();
    EXPECT_EQ(threadNiceness().size(), before);
    ASSERT_TRUE(store.waitForWrites());
    EXPECT_EQ(fileText().rfind("cheerys=1\n", 0), 0u) << fileText();
}
#endif

TEST_F(UserDefaultWriterTest, FlushingAtEveryCoinWhileWritingEndsWithTheLastValuesOnDisk) {
    UserDefault* s = UserDefault::getInstance();
    const std::regex whole("(Rabbitkilled=[0-9]+\n)?cheerys=[0-9]+\n#end [0-9a-f]{8}\n");
    s->setIntegerForKey("cheerys", 1);
    s->flush();
    ASSERT_TRUE(s->waitForWrites());  // from here on there is always a file to read
    for (int coin = 2; coin <= 3000; ++coin) {
        s->setIntegerForKey("cheerys", s->getIntegerForKey("cheerys", 0) + 1);
        if (coin % 7 == 0) s->setIntegerForKey("Rabbitkilled", coin / 7);
        s->flush();
        ASSERT_EQ(s->getIntegerForKey("cheerys", 0), coin);  // the values in memory are the truth
        // The file is never seen half written: the old text or a newer one, each complete.
        if (coin % 10 == 0) {
            const std::string text = fileText();
            ASSERT_TRUE(std::regex_match(text, whole)) << text;
        }
    }
    ASSERT_TRUE(s->waitForWrites());
    const std::string text = fileText();
    EXPECT_EQ(text.rfind("Rabbitkilled=428\ncheerys=3000\n#end ", 0), 0u) << text;
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), UserDefault::kFileName) << "no temporary file is left";
    s->reload();  // as the next launch would read it
    EXPECT_FALSE(s->damaged());
    EXPECT_EQ(s->getIntegerForKey("cheerys", 0), 3000);
    EXPECT_EQ(s->getIntegerForKey("Rabbitkilled", 0), 428);
    EXPECT_TRUE(Log::instance().lines().empty()) << Log::instance().lines()[0];
}

TEST_F(UserDefaultWriterTest, TheStoresEndWaitsForItsLastFlush) {
    {
        UserDefault store;
        store.setIntegerForKey("sound", 1);
        for (int coin = 1; coin <= 50; ++coin) {
            store.setIntegerForKey("cheerys", coin);
            store.flush();
        }
    }
    EXPECT_EQ(fileText().rfind("cheerys=50\nsound=1\n#end ", 0), 0u) << fileText();
}

// A damaged file stays reported damaged until a flush after it is on disk, and a write that
// fails is logged by the thread that flushes, at its wait.
TEST_F(UserDefaultWriterTest, WritesReportTheirOutcomeToTheMainThread) {
    fs::create_directories(dir);
    std::ofstream(dir / UserDefault::kFileName, std::ios::binary) << "cheerys=3\n";
    UserDefault* s = UserDefault::getInstance();
    s->reload();
    EXPECT_TRUE(s->damaged());
    s->flush();
    ASSERT_TRUE(s->waitForWrites());
    EXPECT_FALSE(s->damaged());

    Log::instance().clear();
    UserDefault::setDataDir("/proc/no-such-dir");
    s->setIntegerForKey("cheerys", 4);
    for (int i = 0; i < 20; ++i) s->flush();
    EXPECT_FALSE(s->waitForWrites());
    ASSERT_FALSE(Log::instance().lines().empty());
    for (const std::string& line : Log::instance().lines())
        EXPECT_EQ(line.rfind("settings: cannot write /proc/no-such-dir/settings.txt (", 0), 0u) << line;
    EXPECT_EQ(s->getIntegerForKey("cheerys", 0), 4);  // kept in memory for the next flush
}

}  // namespace
