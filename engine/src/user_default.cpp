#include "engine/user_default.h"

#include <zlib.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/file_read.h"
#include "engine/log.h"
#include "engine/number_reader.h"
#include "settings_writer.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string& dataDirectory() {
    static std::string dir = ".";
    return dir;
}

// Far above what the game stores (a few dozen keys), far below what would hurt to read.
constexpr size_t kMaxFileSize = 1u << 20;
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

// Reads every good "key=value" line into `out` and logs each bad one; returns false (after
// one more log line) when the file does not end with its end line or does not match it.
bool parseSettings(std::string_view text, const std::string& path, std::map<std::string, int>& out) {
    int number = 0;
    size_t at = 0;
    bool ended = false, matches = false, afterEnd = false;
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
            value = readInteger(line.substr(eq + 1), INT32_MIN, INT32_MAX);
        if (!value) {
            log("settings: %s line %d is damaged; skipped", path.c_str(), number);
            continue;
        }
        out[std::string(line.substr(0, eq))] = static_cast<int>(*value);
    }
    if (!ended) {
        log("settings: %s has no end line (cut short or changed outside the game); kept %zu values", path.c_str(),
            out.size());
        return false;
    }
    if (afterEnd) return false;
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

void UserDefault::setDataDir(const std::string& dir) {
    dataDirectory() = dir;  // the writer of the old folder's file keeps its own path
    getInstance()->reload();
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
    values_.clear();
}

void UserDefault::load() {
    if (loaded_) return;
    loaded_ = true;
    damaged_ = false;
    values_.clear();
    const std::string path = filePath();
    FileRead file = readWholeFile(path, kMaxFileSize);
    if (file.status == FileReadStatus::Missing) return;  // a fresh install: every key reads its default
    if (file.status == FileReadStatus::Failed) {
        log("settings: cannot read %s (%s); using defaults", path.c_str(), file.reason.c_str());
        damaged_ = true;
        return;
    }
    // A damaged file is left as it is until the next write, so nothing more is lost.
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
    load();
    std::string text;
    for (const auto& [key, value] : values_) text += key + "=" + std::to_string(value) + "\n";
    text += endLine(text);
    if (!writer_) writer_ = std::make_unique<SettingsWriter>(filePath());
    writer_->write(std::move(text));
    logWriteProblems();
}

bool UserDefault::waitForWrites() {
    if (!writer_) return true;
    const bool written = writer_->wait();
    logWriteProblems();
    return written;
}

bool UserDefault::wroteSinceLoad() const {
    return writer_ && writer_->hasWritten();
}

void UserDefault::logWriteProblems() {
    for (const std::string& line : writer_->takeProblems()) log("%s", line.c_str());
}

void UserDefault::closeWriter() {
    if (!writer_) return;
    waitForWrites();
    writer_.reset();
}

}  // namespace engine
