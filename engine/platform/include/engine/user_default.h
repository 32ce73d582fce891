#pragma once
// Stored settings: integers by key, kept in one file in the data folder, one "key=value" line
// each and a last line holding the checksum of the others. Writes never lose the old file: a
// temporary file is written and synced to the disk, renamed over the old one, and the folder
// synced. A missing file reads as empty. A damaged one (cut short, changed, a bad line, a value
// beyond the stored range, too big or unreadable) keeps every line that still reads (a value
// out of range is kept at the nearest end of the range), logs each bad line and the damage,
// and is kept as settings.txt.damaged (the three newest damaged files are kept, .damaged,
// .damaged.1 and .damaged.2) at the first flush, before anything replaces it.
//
// Threads: the settings belong to the main thread, which reads and sets the values in memory;
// those are the truth, and reading never waits for the disk. A flush hands a copy of the file's
// text to a writer thread of the settings file (one per file, started by the first flush) and
// returns at once; copies handed over while a write runs are merged into the newest. Waiting
// (waitForWrites(), a reload, a new data folder, the destructor, and the program's exit) blocks
// until the newest copy is on disk.
//
// Failed writes: the values stay in memory and go out with the next flush; a failure whose
// cause may pass (a full disk) is also tried again by the writer after a pause, and every wait
// tries once more. The main thread logs a failure once, when it first hears of it at a flush,
// a wait or writeProblem(), and logs again only when the reason changes or a write succeeds.
// writeProblem() says why, for the player, until a write succeeds.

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
    // The store holds `values` in memory and touches no file: reads see them, flushes keep
    // them in memory and report no problem (a replay of a run, which must save nothing). The
    // next setDataDir() goes back to the folder's file.
    static void useMemory(std::map<std::string, int> values);
    static bool inMemory();
    // Every flush waits until its write is done (or failed). For runs that must be the same
    // every time (headless): what the player is told of a failed write then depends on the
    // frame, never on when the writer thread got to run. Off by default.
    static void setFlushWaits(bool waits);
    static constexpr const char* kFileName = "settings.txt";
    // The largest file a load reads (a larger one is damaged), and so the largest a flush writes:
    // far above what the game stores (a few dozen keys), far below what would hurt to read.
    static constexpr size_t kMaxFileSize = 1u << 20;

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
    // touching the disk (but for keeping a damaged file, once); logs a failed write heard of.
    void flush();
    // Blocks until the last flush is on disk and logs a failed write; returns false when the
    // last flush could not be written (the values stay in memory for the next flush).
    bool waitForWrites();
    // Why the newest values are not on disk, in a few capital words for the player ("DISK
    // FULL", "NO PERMISSION", "SETTINGS FILE IS A FOLDER", "TOO MANY SETTINGS" for a file larger
    // than kMaxFileSize, which a flush never writes); empty while they are, or nothing
    // was flushed. Cheap: a look at the writer's last outcome, never a wait.
    const std::string& writeProblem();
    // Where the platform keeps the data folder somewhere beyond its files (the page copies it
    // into the browser's IndexedDB), the reason, in the same few capital words, why that copy
    // failed ("STORAGE FULL"); empty once a copy goes through. writeProblem() says it while the
    // file itself is written; a failed file write is said first. Kept across reload().
    void setCopyProblem(const std::string& problem) { copyProblem_ = problem; }
    // Forgets what was read and any failure, so the next read loads the file again (a
    // restart, in tests). Waits for the writes first, so that load sees them.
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
    void takeWriteOutcome();
    // Renames a damaged settings file out of the way (settings.txt.damaged); false, after a
    // log line, when it cannot, and the file must not be written over.
    bool keepDamagedFile();
    // Waits for the writer and stops its thread.
    void closeWriter();
    bool loaded_ = false;
    bool damaged_ = false;
    bool damagedKept_ = false;   // the damaged file of the last load is kept (or was not a file)
    bool tooLarge_ = false;      // the last flush's file was larger than a load reads, and not written
    std::string problem_;        // writeProblem(), of the file
    std::string copyProblem_;    // setCopyProblem()
    std::string loggedFailure_;  // the failure logged last; empty after a success
    std::map<std::string, int> values_;
    std::unique_ptr<SettingsWriter> writer_;  // made by the first flush after a load
};

}  // namespace engine
