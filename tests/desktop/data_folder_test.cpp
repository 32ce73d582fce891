// The data folder a launch without --data-dir uses, from the environment as the XDG base
// directory rules read it.

#include "data_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets (or, given nullopt, unsets) a variable for the life of the object.
class EnvironmentVariable {
public:
    // The old value is copied before the variable changes, because the pointer getenv returns may
    // no longer be good after setenv or unsetenv.
    EnvironmentVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Puts back a variable that was unset by unsetting it, not by leaving it empty, so that the
    // two states stay distinct.
    ~EnvironmentVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Borrowed, not copied: the name must outlive the object, as the string literals passed here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultDataFolder, ComesFromAnAbsoluteXdgDataHomeOrElseTheHomeFolder) {
    // The account's own folder comes from the user database, so it doesn't depend on HOME, which
    // the cases below change or remove.
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const std::string accountHome = account->pw_dir;
    struct Case {
        const char* name;
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {"xdg", "/data/xdg", "/home/kim", "/data/xdg/kavaroo"},
        {"relative xdg ignored", "data/xdg", "/home/kim", "/home/kim/.local/share/kavaroo"},
        {"empty xdg ignored", "", "/home/kim", "/home/kim/.local/share/kavaroo"},
        {"no home: the account's", std::nullopt, std::nullopt, accountHome + "/.local/share/kavaroo"},
        {"empty home: the account's", std::nullopt, "", accountHome + "/.local/share/kavaroo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both last for one pass of the loop, so each case starts from the real environment.
        EnvironmentVariable xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        const desktop::DataFolder folder = desktop::defaultDataFolder();
        EXPECT_EQ(folder.path, c.expected);
        EXPECT_EQ(folder.problem, "");
    }
}

}  // namespace
