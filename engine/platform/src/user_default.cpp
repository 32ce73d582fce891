#include "engine/user_default.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "engine/file_read.h"
#include "engine/log.h"
#include "engine/number_reader.h"
#include "settings_writer.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

bool& flushWaits() {
    static bool waits = false;
    return waits;
}

bool& memoryOnly() {
    static bool memory = false;
    return memory;
}

std::string& dataDirectory() {
    static std::string dir = ".";
    return dir;
}

// The last line: this tag, then the CRC-32 of every byte before the line, in hex. It has no
// '=', so no key line can be mistaken for it.
constexpr std::string_view kEndTag = "#end ";

uint32_t checksum(std::string_view text) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

std::string endLine(std::string_view body) {
    char line[32];
    std::snprintf(line, sizeof line, "%s%08" PRIx32 "\n", kEndTag.data(), checksum(body));
    return line;
}

// A whole number however long: one past the 64-bit range reads as that range's end, which is
// beyond the stored range anyway.
std::optional<int64_t> readWideInteger(std::string_view text) {
    if (std::optional<int64_t> v = readInteger(text)) return v;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return negative ? INT64_MIN : INT64_MAX;
}

// The failure of a write, for the player.
std::string reasonForPlayer(int error) {
    switch (error) {
        case ENOSPC:
            return "DISK FULL";
        case EDQUOT:
            return "DISK QUOTA FULL";
        case EROFS:
            return "READ-ONLY DISK";
        case EACCES:
        case EPERM:
            return "NO PERMISSION";
        case EISDIR:
            return "SETTINGS FILE IS A FOLDER";
        case ENOENT:
        case ENOTDIR:
            return "DATA FOLDER MISSING";
        case EIO:
            return "DISK ERROR";
        default: {
            std::string why = std::strerror(error);
            for (char& c : why) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return why;
        }
    }
}

constexpr const char* kDamagedSuffix = ".damaged";
constexpr int kDamagedKept = 3;

// Reads every good "key=value" line into `out` and logs each bad one; returns false (after
// one more log line) when the file does not end with its end line or does not match it.
bool parseSettings(std::string_view text, const std::string& path, std::map<std::string, int>& out) {
    int number = 0;
    size_t at = 0;
    bool ended = false, matches = false, afterEnd = false, outOfRange = false;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        std::string_view line = text.substr(at, eol == std::string_view::npos ? std::string_view::npos : eol - at);
        const size_t lineStart = at;
        at = eol == std::string_view::npos ? text.size() : eol + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (ended) {
            log("settings: %s line %d comes after the end line; skipped", path.c_str(), number);
            afterEnd = true;
            continue;
        }
        if (line.substr(0, kEndTag.size()) == kEndTag && line.find('=') == std::string_view::npos) {
            std::string_view hex = line.substr(kEndTag.size());
            uint32_t v = 0;
            bool isHex = hex.size() == 8;
            for (char c : hex) {
                int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                if (d < 0) isHex = false;
                v = v * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
            }
            ended = true;
            matches = isHex && v == checksum(text.substr(0, lineStart));
            continue;
        }
        size_t eq = line.find('=');
        std::optional<int64_t> value;
        if (eq != std::string_view::npos && eq > 0 && line.substr(0, eq).find('\0') == std::string_view::npos)
            value = readWideInteger(line.substr(eq + 1));
        if (!value) {
            log("settings: %s line %d is damaged; skipped", path.c_str(), number);
            continue;
        }
        // The game never stores such a value, so the file was changed outside it; the line
        // is kept, at the end of the range it went past.
        const int kept = static_cast<int>(std::clamp<int64_t>(*value, INT32_MIN, INT32_MAX));
        if (kept != *value) {
            log("settings: %s line %d: %.*s is out of range; kept as %d", path.c_str(), number,
                static_cast<int>(line.size() - eq - 1), line.data() + eq + 1, kept);
            outOfRange = true;
        }
        out[std::string(line.substr(0, eq))] = kept;
    }
    if (!ended) {
        log("settings: %s has no end line (cut short or changed outside the game); kept %zu values", path.c_str(),
            out.size());
        return false;
    }
    if (afterEnd || outOfRange) return false;
    if (!matches) {
        log("settings: %s does not match its checksum (damaged outside the game); kept %zu values", path.c_str(),
            out.size());
        return false;
    }
    return true;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault* settings = [] {
        // The log is made first so that it is destroyed after the exit hook, which may log.
        Log::instance();
        auto* made = new UserDefault;
        std::atexit([] { getInstance()->closeWriter(); });
        return made;
    }();
    return settings;
}

void UserDefault::setFlushWaits(bool waits) {
    flushWaits() = waits;
}

void UserDefault::setDataDir(const std::string& dir) {
    dataDirectory() = dir;  // the writer of the old folder's file keeps its own path
    memoryOnly() = false;
    getInstance()->reload();
}

void UserDefault::useMemory(std::map<std::string, int> values) {
    UserDefault* store = getInstance();
    store->reload();  // the writes of the folder's file are done first
    memoryOnly() = true;
    store->values_ = std::move(values);
    store->loaded_ = true;
}

bool UserDefault::inMemory() {
    return memoryOnly();
}

UserDefault::UserDefault() = default;

UserDefault::~UserDefault() {
    closeWriter();
}

const std::string& UserDefault::dataDir() {
    return dataDirectory();
}

std::string UserDefault::filePath() const {
    return (fs::path(dataDirectory()) / kFileName).string();
}

bool UserDefault::isValidKey(std::string_view key) {
    return !key.empty() && key.find_first_of(std::string_view("=\r\n\0", 4)) == std::string_view::npos;
}

void UserDefault::reload() {
    closeWriter();
    loaded_ = false;
    damaged_ = false;
    damagedKept_ = false;
    tooLarge_ = false;
    problem_.clear();
    loggedFailure_.clear();
    values_.clear();
}

void UserDefault::load() {
    if (loaded_ || memoryOnly()) return;
    loaded_ = true;
    damaged_ = false;
    damagedKept_ = false;
    values_.clear();
    const std::string path = filePath();
    // The writer's thread starts with the first read (a scene's set-up), not in the frame of
    // the first flush (a coin taken): starting a thread costs that frame tens of microseconds.
    if (!writer_) writer_ = std::make_unique<SettingsWriter>(path);
    FileRead file = readWholeFile(path, kMaxFileSize);
    if (file.status == FileReadStatus::Missing) return;  // a fresh install: every key reads its default
    if (file.status == FileReadStatus::Failed) {
        log("settings: cannot read %s (%s); using defaults", path.c_str(), file.reason.c_str());
        damaged_ = true;
        return;
    }
    // A damaged file is left as it is until the first flush keeps it aside.
    std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    damaged_ = !parseSettings(text, path, values_);
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool UserDefault::setIntegerForKey(const std::string& key, int value) {
    load();
    if (!isValidKey(key)) {
        std::string shown;
        for (char c : key)
            shown += (c == '\0' ? std::string("\\0") : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c));
        log("settings: refused key '%s' (keys are not empty and hold no '=', line break or NUL)", shown.c_str());
        return false;
    }
    values_[key] = value;
    return true;
}

void UserDefault::flush() {
    if (memoryOnly()) return;
    load();
    if (damaged_ && !damagedKept_ && !keepDamagedFile()) return;  // the values wait in memory
    std::string text;
    for (const auto& [key, value] : values_) text += key + "=" + std::to_string(value) + "\n";
    text += endLine(text);
    // A file the next launch would refuse to read is no save: the values wait in memory, and
    // the player is told, as of any write that fails.
    tooLarge_ = text.size() > kMaxFileSize;
    if (tooLarge_) {
        const std::string why = "settings: cannot write " + filePath() + " (" + std::to_string(text.size()) +
                                " bytes, more than the " + std::to_string(kMaxFileSize) + " a settings file may hold)";
        if (why != loggedFailure_) log("%s; progress is kept in memory", why.c_str());
        loggedFailure_ = why;
        problem_ = "TOO MANY SETTINGS";
        return;
    }
    if (!writer_) writer_ = std::make_unique<SettingsWriter>(filePath());  // closed since the load
    writer_->write(std::move(text));
    if (flushWaits()) writer_->wait();
    takeWriteOutcome();
}

bool UserDefault::keepDamagedFile() {
    const std::string path = filePath();
    std::error_code ec;
    // Only a file is kept: a folder in its place is not the game's to move, and the write
    // that follows fails and says so.
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) {
        damagedKept_ = true;
        return true;
    }
    const std::string kept = path + kDamagedSuffix;
    auto older = [&](int n) { return n == 0 ? kept : kept + "." + std::to_string(n); };
    for (int n = kDamagedKept - 1; n > 0 && !ec; --n) {
        std::error_code missing;
        if (fs::exists(fs::symlink_status(older(n - 1), missing)))
            fs::rename(older(n - 1), older(n), ec);  // over the oldest, which goes
    }
    if (!ec) fs::rename(path, kept, ec);
    if (ec) {
        const std::string why = "settings: cannot keep the damaged " + path + " as " + kept + " (" + ec.message() +
                                "); it is not written over";
        if (why != loggedFailure_) log("%s", why.c_str());
        loggedFailure_ = why;
        problem_ = "DAMAGED FILE NOT KEPT";
        return false;
    }
    log("settings: the damaged %s is kept as %s", path.c_str(), kept.c_str());
    damagedKept_ = true;
    return true;
}

bool UserDefault::waitForWrites() {
    if (tooLarge_) {
        if (writer_) writer_->wait();
        return false;
    }
    if (!writer_) return problem_.empty();
    const bool written = writer_->wait();
    takeWriteOutcome();
    return written && problem_.empty();  // a writer given nothing yet leaves the problem as it is
}

const std::string& UserDefault::writeProblem() {
    takeWriteOutcome();
    return problem_.empty() ? copyProblem_ : problem_;
}

bool UserDefault::wroteSinceLoad() const {
    return writer_ && writer_->hasWritten();
}

void UserDefault::takeWriteOutcome() {
    if (!writer_ || tooLarge_) return;  // too large: whatever the writer did last, the newest values are not on disk
    const WriteOutcome outcome = writer_->outcome();
    if (outcome.ok && !writer_->hasWritten()) return;  // nothing written or failed yet: no news
    if (outcome.ok) {
        if (!loggedFailure_.empty() && !problem_.empty())
            log("settings: %s is written again; progress is saved", filePath().c_str());
        loggedFailure_.clear();
        problem_.clear();
        return;
    }
    if (outcome.message != loggedFailure_)
        log("%s; progress is kept in memory and written at the next save", outcome.message.c_str());
    loggedFailure_ = outcome.message;
    problem_ = reasonForPlayer(outcome.error);
}

void UserDefault::closeWriter() {
    if (!writer_) return;
    waitForWrites();
    writer_.reset();
}

}  // namespace engine
