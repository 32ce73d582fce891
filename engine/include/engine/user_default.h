#pragma once
// Stored settings: integers by key, kept in one file in the data folder, one "key=value" line
// each and a last line holding the checksum of the others. Writes never lose the old file: a
// temporary file is written and synced to the disk, renamed over the old one, and the folder
// synced. A missing file reads as empty. A damaged one (cut short, changed, a bad line) keeps
// every line that still reads, logs each bad line and the damage, and is left alone until the
// next flush.

#include <map>
#include <string>
#include <string_view>

namespace engine {

class UserDefault {
public:
    static UserDefault* getInstance();
    // The folder of the settings file; the file is re-read from there on next use.
    static void setDataDir(const std::string& dir);
    static const std::string& dataDir();
    static constexpr const char* kFileName = "settings.txt";

    int getIntegerForKey(const std::string& key, int defaultValue);
    // Refuses (false, and a log line) a key that cannot be stored: empty, or holding '=', a
    // line break or a NUL byte.
    bool setIntegerForKey(const std::string& key, int value);
    static bool isValidKey(std::string_view key);
    // Writes the settings file; returns false (and logs why) when it cannot be written.
    bool flush();
    // Forgets what was read, so the next read loads the file again (a restart, in tests).
    void reload();
    std::string filePath() const;
    // The last load found the file damaged or unreadable (until the next successful flush).
    bool damaged() {
        load();
        return damaged_;
    }

private:
    void load();
    bool loaded_ = false;
    bool damaged_ = false;
    std::map<std::string, int> values_;
};

}  // namespace engine
