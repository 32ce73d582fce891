#pragma once
// Stored settings: integers by key, kept in one file in the data folder. Writes are atomic
// (a temporary file, then a rename), so a crash never leaves a half-written file. A missing
// file reads as empty; a corrupt or unreadable one reads as empty with one log line naming
// it, and is left alone until the next flush.

#include <map>
#include <string>

namespace engine {

class UserDefault {
public:
    static UserDefault* getInstance();
    // The folder of the settings file; the file is re-read from there on next use.
    static void setDataDir(const std::string& dir);
    static const std::string& dataDir();
    static constexpr const char* kFileName = "settings.txt";

    int getIntegerForKey(const std::string& key, int defaultValue);
    void setIntegerForKey(const std::string& key, int value);
    // Writes the settings file; returns false (and logs why) when it cannot be written.
    bool flush();
    // Forgets what was read, so the next read loads the file again (a restart, in tests).
    void reload();
    std::string filePath() const;

private:
    void load();
    bool loaded_ = false;
    std::map<std::string, int> values_;
};

}  // namespace engine
