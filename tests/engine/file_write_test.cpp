// Replacing a file whole: the new bytes or, on failure, the old file untouched, never a
// temporary file left behind, and a reason that names what failed.

#include "engine/file_write.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::replaceWholeFile;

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
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST(ReplaceWholeFile, AFailureNamesTheStepAndLeavesTheOldFile) {
    const testsupport::TempDir dir("file-write");
    // A folder with something in it cannot be renamed over.
    const std::string busy = dir / "busy";
    fs::create_directories(fs::path(busy) / "inside");
    struct Case {
        std::string path, reasonStart;
    };
    const Case cases[] = {
        {"/proc/no-such-dir/file.txt", "cannot write /proc/no-such-dir/file.txt.tmp ("},
        {busy, "cannot replace " + busy + " ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string why = replaceWholeFile(c.path, "new");
        EXPECT_EQ(why.rfind(c.reasonStart, 0), 0u) << why;
        EXPECT_FALSE(fs::exists(c.path + ".tmp"));
    }
    EXPECT_TRUE(fs::is_directory(fs::path(busy) / "inside"));
}

}  // namespace
