#include "engine/user_default.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string& dataDirectory() {
    static std::string dir = ".";
    return dir;
}

// One "key=value" line each; keys are non-empty and hold no '=' or line break.
bool parseSettings(const std::string& text, std::map<std::string, int>& out, int& badLine) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) {
            badLine = number;
            return false;
        }
        std::string value = line.substr(eq + 1);
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
            badLine = number;
            return false;
        }
        out[line.substr(0, eq)] = static_cast<int>(v);
    }
    return true;
}
}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault* settings = new UserDefault;
    return settings;
}

void UserDefault::setDataDir(const std::string& dir) {
    dataDirectory() = dir;
    getInstance()->reload();
}

const std::string& UserDefault::dataDir() {
    return dataDirectory();
}

std::string UserDefault::filePath() const {
    return (fs::path(dataDirectory()) / kFileName).string();
}

void UserDefault::reload() {
    loaded_ = false;
    values_.clear();
}

void UserDefault::load() {
    if (loaded_) return;
    loaded_ = true;
    values_.clear();
    std::string path = filePath();
    std::error_code ec;
    if (!fs::exists(path, ec)) return;  // a fresh install: every key reads its default
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("settings: cannot read %s (%s); using defaults", path.c_str(), std::strerror(errno));
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    int badLine = 0;
    std::map<std::string, int> parsed;
    if (!parseSettings(text.str(), parsed, badLine)) {
        // Left as it is until the next write, so nothing more is lost.
        log("settings: %s is corrupt at line %d; using defaults", path.c_str(), badLine);
        return;
    }
    values_ = std::move(parsed);
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    load();
    if (key.empty() || key.find_first_of("=\r\n") != std::string::npos) {
        log("settings: refused key '%s'", key.c_str());
        return;
    }
    values_[key] = value;
}

bool UserDefault::flush() {
    load();
    std::string path = filePath();
    std::string temp = path + ".tmp";
    std::error_code ec;
    fs::create_directories(dataDirectory(), ec);
    {
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f) {
            log("settings: cannot write %s (%s)", temp.c_str(), std::strerror(errno));
            return false;
        }
        bool ok = true;
        for (const auto& [key, value] : values_) ok = ok && std::fprintf(f, "%s=%d\n", key.c_str(), value) > 0;
        ok = (std::fflush(f) == 0) && ok;
        ok = (std::fclose(f) == 0) && ok;
        if (!ok) {
            log("settings: writing %s failed", temp.c_str());
            fs::remove(temp, ec);
            return false;
        }
    }
    // The rename replaces the old file in one step: a reader sees the old or the new file.
    fs::rename(temp, path, ec);
    if (ec) {
        log("settings: cannot replace %s (%s)", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

}  // namespace engine
