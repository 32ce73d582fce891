// Replacing a file whole: the new bytes or, on failure, the old file untouched, never a
// temporary file left behind, and a reason that names what failed.

#include "engine/file_write.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::replaceWholeFile;

// The temporary files left beside `file`: none after any write, good or failed.
std::vector<std::string> temporariesBeside(const fs::path& file) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec))
        if (entry.path().filename().string().rfind(file.filename().string() + ".tmp", 0) == 0)
            found.push_back(entry.path().string());
    return found;
}

std::string readAll(const fs::path& p) {
    std::string text;
    if (FILE* f = std::fopen(p.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
        std::fclose(f);
    }
    return text;
}

TEST(ReplaceWholeFile, WritesTheNewBytesOverTheOldAndMakesTheFolder) {
    const testsupport::TempDir dir("file-write");
    const std::string file = dir / "deep/er/scores.txt";  // neither folder there yet
    ASSERT_EQ(replaceWholeFile(file, "first\n"), "");
    EXPECT_EQ(readAll(file), "first\n");
    ASSERT_EQ(replaceWholeFile(file, std::string("second\0with a nul", 17)), "");
    EXPECT_EQ(readAll(file), std::string("second\0with a nul", 17));
    ASSERT_EQ(replaceWholeFile(file, ""), "");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(temporariesBeside(file), std::vector<std::string>{});
}

TEST(ReplaceWholeFile, AFailureNamesTheStepAndLeavesTheOldFile) {
    const testsupport::TempDir dir("file-write");
    // A folder with something in it cannot be renamed over.
    const std::string busy = dir / "busy";
    fs::create_directories(fs::path(busy) / "inside");
    struct Case {
        std::string path, reasonStart;
        int error;
    };
    const Case cases[] = {
        {"/proc/no-such-dir/file.txt", "cannot write /proc/no-such-dir/file.txt (", ENOENT},
        {busy, "cannot replace " + busy + " (", EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int error = -1;
        const std::string why = replaceWholeFile(c.path, "new", &error);
        EXPECT_EQ(why.rfind(c.reasonStart, 0), 0u) << why;
        EXPECT_EQ(error, c.error) << why;
        if (fs::exists(fs::path(c.path).parent_path())) {
            EXPECT_EQ(temporariesBeside(c.path), std::vector<std::string>{});
        }
    }
    EXPECT_TRUE(fs::is_directory(fs::path(busy) / "inside"));
}

// A folder that cannot be made is named with its reason (the system's folders refuse even
// root), not taken for a missing one by the write that would follow.
TEST(ReplaceWholeFile, AFolderThatCannotBeMadeIsNamedWithItsReason) {
    int error = 0;
    const std::string why = replaceWholeFile("/sys/kavaroo-no-such-dir/file.txt", "new", &error);
    EXPECT_EQ(why.rfind("cannot make the folder /sys/kavaroo-no-such-dir (", 0), 0u) << why;
    EXPECT_TRUE(error == EPERM || error == EACCES) << why;
}

}  // namespace
