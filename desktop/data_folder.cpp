/*
 * Works out one path from the environment or the password database and only names it: nothing here
 * creates the folder or checks that it can be written.
 */
#include "data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace desktop {

namespace fs = std::filesystem;

namespace {
std::string accountHome() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 and a null found, so the return code alone is not enough.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}
}  // namespace

DataFolder defaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return {(fs::path(xdg) / "kavaroo").string(), {}};
    std::string home;
    if (const char* set = std::getenv("HOME"); set && *set) home = set;
    if (home.empty()) home = accountHome();
    if (home.empty()) return {{}, "HOME is not set and this user has no home folder; name one with --data-dir"};
    return {(fs::path(home) / ".local" / "share" / "kavaroo").string(), {}};
}

}  // namespace desktop
