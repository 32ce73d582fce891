#pragma once
// A fresh folder of a test's own under the system's temporary folder ($TMPDIR or /tmp),
// removed with all it holds when the object goes: at the end of the test, and also when the
// test fails, as a failed ASSERT returns early and the destructor still runs. Names are made
// unique by mkdtemp, so parallel test processes and parameterised cases never share one.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace testsupport {

class TempDir {
public:
    // The folder is named kavaroo-LABEL-XXXXXX; a '/' in the label (a parameterised test's
    // name) becomes '-', so the folder is one level deep and goes whole.
    explicit TempDir(std::string label = "test") {
        for (char& c : label)
            if (c == '/') c = '-';
        std::string pattern = (std::filesystem::temp_directory_path() / ("kavaroo-" + label + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
