#pragma once
// Stored settings: integers by key, kept in one file in the data folder, one "key=value" line
// each and a last line holding the checksum of the others. Writes never lose the old file: a
// temporary file is written and synced to the disk, renamed over the old one, and the folder
// synced. A missing file reads as empty. A damaged one (cut short, changed, a bad line) keeps
// every line that still reads, logs each bad line and the damage, and is left alone until the
// next flush.
//
// Threads: the settings belong to the main thread, which reads and sets the values in memory;
// those are the truth, and reading never waits for the disk. A flush hands a copy of the file's
// text to a writer thread of the settings file (one per file, started by the first flush) and
// returns at once; copies handed over while a write runs are merged into the newest. Waiting
// (waitForWrites(), a reload, a new data folder, the destructor, and the program's exit) blocks
// until the newest copy is on disk. A write that fails is logged by the main thread at the next
// flush or wait.

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SettingsWriter;

class UserDefault {
public:
    // The one store of the game. It is never destroyed: its writer is waited for when the
    // program exits (std::exit or a return from main).
    static UserDefault* getInstance();
    // The folder of the settings file; writes to the old folder are waited for, and the file is
    // read from the new one on next use.
    static void setDataDir(const std::string& dir);
    static const std::string& dataDir();
    static constexpr const char* kFileName = "settings.txt";

    UserDefault();
    // Waits until the last flush is on disk.
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    int getIntegerForKey(const std::string& key, int defaultValue);
    // Refuses (false, and a log line) a key that cannot be stored: empty, or holding '=', a
    // line break or a NUL byte.
    bool setIntegerForKey(const std::string& key, int value);
    static bool isValidKey(std::string_view key);
    // Hands the values as they are now to the file's writer thread and returns without
    // touching the disk; logs the failed writes heard of since the last flush or wait.
    void flush();
    // Blocks until the last flush is on disk and logs the failed writes; returns false when
    // the last flush could not be written (the values stay in memory for the next flush).
    bool waitForWrites();
    // Forgets what was read, so the next read loads the file again (a restart, in tests).
    // Waits for the writes first, so that load sees them.
    void reload();
    std::string filePath() const;
    // The last load found the file damaged or unreadable (until a flush after it is on disk).
    bool damaged() {
        load();
        return damaged_ && !wroteSinceLoad();
    }

private:
    void load();
    bool wroteSinceLoad() const;
    void logWriteProblems();
    // Waits for the writer and stops its thread.
    void closeWriter();
    bool loaded_ = false;
    bool damaged_ = false;
    std::map<std::string, int> values_;
    std::unique_ptr<SettingsWriter> writer_;  // made by the first flush after a load
};

}  // namespace engine
