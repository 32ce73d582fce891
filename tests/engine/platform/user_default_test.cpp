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
#include "engine/worker_threads.h"
#include "temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

std::string wholeFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefault::setDataDir(dir.string());
        UserDefault::getInstance()->setCopyProblem("");
        Log::instance().clear();
    }
    std::string file() const { return (dir / UserDefault::kFileName).string(); }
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

// A replay's store: it starts from the values given, keeps what is set, and never touches the
// folder's file, until a folder is set again.
TEST_F(UserDefaultTest, AStoreInMemoryReadsItsValuesAndWritesNoFile) {
    write("cheerys=5\n");
    UserDefault* s = UserDefault::getInstance();
    UserDefault::useMemory({{"cheerys", 12}, {"sound", 1}});
    EXPECT_TRUE(UserDefault::inMemory());
    EXPECT_EQ(s->getIntegerForKey("cheerys", 0), 12) << "the values given, not the folder's file";
    EXPECT_EQ(s->getIntegerForKey("sound", 0), 1);
    s->setIntegerForKey("cheerys", 13);
    s->flush();
    EXPECT_TRUE(s->waitForWrites());
    EXPECT_TRUE(s->writeProblem().empty());
    EXPECT_EQ(s->getIntegerForKey("cheerys", 0), 13);
    EXPECT_EQ(read(), "cheerys=5\n") << "the file is as it was";
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{UserDefault::kFileName});

    UserDefault::setDataDir(dir.string());
    EXPECT_FALSE(UserDefault::inMemory());
    EXPECT_EQ(s->getIntegerForKey("cheerys", 0), 5) << "the folder's file again";
}

TEST_F(UserDefaultTest, WrittenFileEndsWithItsChecksumLine) {
    UserDefault* s = UserDefault::getInstance();
    s->setIntegerForKey("cheerys", 34);
    s->flush();
    ASSERT_TRUE(s->waitForWrites());
    const std::string text = read();
    ASSERT_EQ(text.rfind("cheerys=34\n#end ", 0), 0u) << text;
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
    const Case cases[] = {
        {"cut inside a value", "cheerys=3", 3, -1, {"has no end line"}},
        {"cut after a line", good.substr(0, good.find("#end")), 34, 1, {"has no end line"}},
        {"a digit changed", "cheerys=84" + good.substr(10), 84, 1, {"does not match its checksum"}},
        {"a bad line among good ones",
         "cheerys=12\nsound\nmusic=twelve\n=5\nlevel=99999999999999\n",
         12,
         -1,
         {"line 2 is damaged", "line 3 is damaged", "line 4 is damaged",
          "line 5: 99999999999999 is out of range; kept as 2147483647", "has no end line"}},
        // Values the game never stores: the lines stay, at the nearest end of the range.
        {"values beyond the stored range",
         "cheerys=2147483648\nsound=-99999999999999999999999\n",
         2147483647,
         -2147483647 - 1,
         {"line 1: 2147483648 is out of range; kept as 2147483647",
          "line 2: -99999999999999999999999 is out of range; kept as -2147483648", "has no end line"}},
        {"garbage after the end line", good + "junk=1\n", 34, 1, {"line 4 comes after the end line"}},
        {"binary junk", "\x01\x02garbage", -1, -1, {"line 1 is damaged", "has no end line"}},
        {"a file from before end lines", "cheerys=7\r\nsound=0\r\n", 7, 0, {"has no end line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.text);
        s->reload();
        Log::instance().clear();
        EXPECT_EQ(s->getIntegerForKey("cheerys", -1), c.cheerys);
        EXPECT_EQ(s->getIntegerForKey("sound", -1), c.sound);
        EXPECT_TRUE(s->damaged());
        const auto& lines = Log::instance().lines();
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

// The first flush after a damaged load keeps the damaged file aside (the three newest of
// them), says so in the log, and only then writes; a good file is replaced with no copy.
TEST_F(UserDefaultTest, ADamagedFileIsKeptBeforeTheFirstWriteReplacesIt) {
    UserDefault* s = UserDefault::getInstance();
    const std::string kept = file() + ".damaged";
    for (int damage = 1; damage <= 4; ++damage) {
        SCOPED_TRACE(damage);
        write("cheerys=" + std::to_string(damage) + "\n");  // no end line: damaged
        s->reload();
        Log::instance().clear();
        ASSERT_TRUE(s->damaged());
        EXPECT_EQ(s->getIntegerForKey("cheerys", 0), damage);
        s->flush();
        EXPECT_EQ(Log::instance().lines().back(), "settings: the damaged " + file() + " is kept as " + kept);
        ASSERT_TRUE(s->waitForWrites());
        EXPECT_EQ(s->getIntegerForKey("cheerys", 0), damage);
        s->flush();  // a second flush of the same load keeps nothing more
        ASSERT_TRUE(s->waitForWrites());
    }
    std::ifstream newest(kept), middle(kept + ".1"), oldest(kept + ".2");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(newest), {}), "cheerys=4\n");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(middle), {}), "cheerys=3\n");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(oldest), {}), "cheerys=2\n");
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{UserDefault::kFileName, "settings.txt.damaged",
                                                         "settings.txt.damaged.1", "settings.txt.damaged.2"}));
    // Good files are not copied.
    s->reload();
    s->setIntegerForKey("cheerys", 9);
    s->flush();
    ASSERT_TRUE(s->waitForWrites());
    std::ifstream stillNewest(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stillNewest), {}), "cheerys=4\n");
}

TEST_F(UserDefaultTest, KeysThatCannotBeStoredAreRefusedAndLoseNothing) {
    UserDefault* s = UserDefault::getInstance();
    s->setIntegerForKey("cheerys", 34);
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
    uint64_t state = 0x9e3779b97f4a7c15ull;
    auto next = [&] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    for (int round = 0; round < 200; ++round) {
        s->reload();
        fs::remove(file());
        std::map<std::string, int> expected;
        const int keys = static_cast<int>(next() % 12);
        for (int k = 0; k < keys; ++k) {
            std::string key(1 + next() % 6, ' ');
            for (char& c : key) c = static_cast<char>(next() % 256);  // any byte, '#', NUL, '=' and CR included
            const uint64_t pick = next() % 4;
            const int value = pick == 0   ? INT32_MIN
                              : pick == 1 ? INT32_MAX
                                          : static_cast<int>(static_cast<int64_t>(next() % 4000001) - 2000000);
            if (s->setIntegerForKey(key, value)) expected[key] = value;
            EXPECT_EQ(UserDefault::isValidKey(key), expected.count(key) > 0);
        }
        s->flush();
        ASSERT_TRUE(s->waitForWrites());
        s->reload();
        Log::instance().clear();
        for (const auto& [key, value] : expected) EXPECT_EQ(s->getIntegerForKey(key, value ^ 1), value);
        EXPECT_FALSE(s->damaged());
        EXPECT_TRUE(Log::instance().lines().empty()) << Log::instance().lines()[0];
    }
}

// Not in the web build, which starts no programs (strace) and mounts nothing.
#if !defined(__EMSCRIPTEN__)
// The flush seen from outside: the temporary file is synced before the rename and the folder
// after it, or a power cut could leave an empty settings file.
TEST_F(UserDefaultTest, FlushSyncsTheFileBeforeTheRenameAndTheFolderAfter) {
    if (std::getenv("KAVAROO_TRACED_FLUSH")) {
        UserDefault::getInstance()->setIntegerForKey("cheerys", 1);
        UserDefault::getInstance()->flush();
        ASSERT_TRUE(UserDefault::getInstance()->waitForWrites());
        return;
    }
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const fs::path trace = dir / "trace.txt";
    // This test program itself, by the path it reads of its own (under an emulator,
    // /proc/PID/exe seen from outside is the emulator), started again as it was.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string emulator = KAVAROO_EMULATOR;
    // LeakSanitizer cannot run under ptrace: the traced copy leaves the leak check to this run.
    const std::string command =
        "KAVAROO_TRACED_FLUSH=1 ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" strace -f -qq -o " + trace.string() +
        " -e trace=openat,fsync,fdatasync,rename,renameat,renameat2,close " + (emulator.empty() ? "" : emulator + " ") +
        "'" + self + "' --gtest_filter=" + ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
        "." + ::testing::UnitTest::GetInstance()->current_test_info()->name() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "cannot trace here: " << command;
    std::ifstream in(trace);
    std::vector<std::string> steps;  // "sync file", "rename", "sync folder" in the order seen
    std::string tempFd, folderFd;
    for (std::string line; std::getline(in, line);) {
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
    EXPECT_EQ(steps, (std::vector<std::string>{"sync file", "rename", "sync folder"}));
}

#endif

TEST_F(UserDefaultTest, UnwritableFolderReportsFailure) {
    UserDefault::setDataDir("/proc/no-such-dir/settings");
    UserDefault::getInstance()->setIntegerForKey("sound", 1);
    UserDefault::getInstance()->flush();
    EXPECT_FALSE(UserDefault::getInstance()->waitForWrites());
    ASSERT_EQ(Log::instance().lines().size(), 1u);
    EXPECT_EQ(Log::instance().lines()[0].rfind("settings: cannot write /proc/no-such-dir/settings/settings.txt (", 0),
              0u)
        << Log::instance().lines()[0];
}

// The page's copy of the data folder in IndexedDB fails apart from the file: the player hears of
// it as of a failed write, and hears of a failed file first.
TEST_F(UserDefaultTest, AFailedCopyBeyondTheFileIsAWriteProblemUntilItClears) {
    UserDefault* s = UserDefault::getInstance();
    s->setIntegerForKey("cheerys", 3);
    s->flush();
    ASSERT_TRUE(s->waitForWrites());
    s->setCopyProblem("STORAGE FULL");
    EXPECT_EQ(s->writeProblem(), "STORAGE FULL");
    s->reload();
    EXPECT_EQ(s->writeProblem(), "STORAGE FULL") << "a reload of the file does not make the copy";
    fs::remove(dir / UserDefault::kFileName);
    fs::create_directories(dir / UserDefault::kFileName / "inside");
    s->flush();
    EXPECT_FALSE(s->waitForWrites());
    EXPECT_EQ(s->writeProblem(), "SETTINGS FILE IS A FOLDER");
    fs::remove_all(dir / UserDefault::kFileName);
    s->flush();
    ASSERT_TRUE(s->waitForWrites());
    EXPECT_EQ(s->writeProblem(), "STORAGE FULL");
    s->setCopyProblem("");
    EXPECT_EQ(s->writeProblem(), "");
}

// A write that fails is told once with its reason, the player's reason stays until a write
// succeeds, and nothing on disk is harmed; here the settings file's place is taken by a folder.
TEST_F(UserDefaultTest, AFailedWriteIsToldOnceAndUntilAWriteSucceeds) {
    UserDefault* s = UserDefault::getInstance();
    fs::create_directories(dir / UserDefault::kFileName / "inside");
    s->reload();
    Log::instance().clear();
    for (int coin = 1; coin <= 50; ++coin) {
        s->setIntegerForKey("cheerys", coin);
        s->flush();
    }
    EXPECT_FALSE(s->waitForWrites());
    EXPECT_EQ(s->writeProblem(), "SETTINGS FILE IS A FOLDER");
    std::vector<std::string> told;
    for (const std::string& line : Log::instance().lines())
        if (line.find("cannot replace") != std::string::npos) told.push_back(line);
    ASSERT_EQ(told.size(), 1u) << "once, however many flushes fail";
    EXPECT_EQ(told[0], "settings: cannot replace " + file() +
                           " (Is a directory); progress is kept in memory and written at the next save");
    EXPECT_TRUE(fs::is_directory(dir / UserDefault::kFileName / "inside"));
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{UserDefault::kFileName});  // no temporary file left
    EXPECT_EQ(s->getIntegerForKey("cheerys", 0), 50);

    fs::remove_all(dir / UserDefault::kFileName);
    Log::instance().clear();
    s->flush();
    EXPECT_TRUE(s->waitForWrites());
    EXPECT_EQ(s->writeProblem(), "");
    ASSERT_EQ(Log::instance().lines().size(), 1u);
    EXPECT_EQ(Log::instance().lines()[0], "settings: " + file() + " is written again; progress is saved");
    s->reload();
    EXPECT_EQ(s->getIntegerForKey("cheerys", 0), 50);
}

// The store never writes a file that its next load would refuse as too large: the flush that
// would is told as a failed save, and the file on disk stays the last one that reads.
TEST_F(UserDefaultTest, AFileLargerThanALoadTakesIsNeverWritten) {
    UserDefault* s = UserDefault::getInstance();
    const std::string longKey(UserDefault::kMaxFileSize - 20, 'k');  // a file 2 bytes short of the most
    s->setIntegerForKey(longKey, 45);
    s->flush();
    ASSERT_TRUE(s->waitForWrites());
    const std::string fits = read();
    ASSERT_EQ(fits.size(), UserDefault::kMaxFileSize - 2);
    s->reload();
    ASSERT_EQ(s->getIntegerForKey(longKey, 0), 45);
    Log::instance().clear();
    for (int coin = 1; coin <= 3; ++coin) {
        s->setIntegerForKey("cheerys", coin);
        s->flush();
    }
    EXPECT_FALSE(s->waitForWrites());
    EXPECT_EQ(s->writeProblem(), "TOO MANY SETTINGS");
    EXPECT_EQ(read(), fits);
    ASSERT_EQ(Log::instance().lines().size(), 1u) << "told once";
    EXPECT_NE(Log::instance().lines()[0].find("settings: cannot write " + file() + " ("), std::string::npos)
        << Log::instance().lines()[0];
    s->reload();
    EXPECT_FALSE(s->damaged());
    EXPECT_EQ(s->getIntegerForKey(longKey, 0), 45);
}

#if !defined(__EMSCRIPTEN__)
// A full disk: the old file stays whole, the player reads DISK FULL, and once space is freed
// the writer writes the newest values by itself, without another flush. Needs a tiny file
// system of its own (root and tmpfs); skips without them.
class FullDiskTest : public UserDefaultTest {
protected:
    void SetUp() override {
        fs::create_directories(disk);
        const std::string command = "mount -t tmpfs -o size=64k kavaroo-full-disk '" + disk.string() + "' 2>/dev/null";
        if (::geteuid() != 0 || std::system(command.c_str()) != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
        mounted = true;
        UserDefault::setDataDir(disk.string());
        Log::instance().clear();
    }
    void TearDown() override {
        UserDefault::setDataDir(dir.string());  // waits for the writer first
        if (mounted) std::system(("umount '" + disk.string() + "'").c_str());
    }
    // Fills the disk up to its last byte.
    void fill() {
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) filler.flush();
    }
    const fs::path disk = dir / "disk";
    bool mounted = false;
};

TEST_F(FullDiskTest, TheOldFileStaysWholeAndTheWriterTriesAgainWhenSpaceIsFreed) {
    UserDefault* s = UserDefault::getInstance();
    s->setIntegerForKey("cheerys", 10);
    s->flush();
    ASSERT_TRUE(s->waitForWrites());
    const std::string before = wholeFile(disk / UserDefault::kFileName);
    fill();
    s->setIntegerForKey("cheerys", 11);
    s->flush();
    EXPECT_FALSE(s->waitForWrites());
    EXPECT_EQ(s->writeProblem(), "DISK FULL");
    EXPECT_EQ(wholeFile(disk / UserDefault::kFileName), before);
    for (const auto& entry : fs::directory_iterator(disk))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    fs::remove(disk / "filler");
    if (backgroundThreadsEnabled()) {
        // The writer's own retry, a second or so later; no flush and no wait from here.
        for (int i = 0; i < 200 && !s->writeProblem().empty(); ++i) ::usleep(50 * 1000);
    } else {
        // No writer thread to try again by itself: waiting for the writes tries once more.
        EXPECT_TRUE(s->waitForWrites());
    }
    EXPECT_EQ(s->writeProblem(), "");
    EXPECT_EQ(wholeFile(disk / UserDefault::kFileName).rfind("cheerys=11\n#end ", 0), 0u);
}
#endif
