// Two writers replacing the same file at once (two threads here; two programs on one data
// folder are the same to the file system) while a reader keeps reading it: every read sees
// one whole text, never an empty or mixed file, and no temporary file is left.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/file_write.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ReplaceWholeFileThreads, TwoWritersAndAReaderNeverSeeAnEmptyOrMixedFile) {
    const testsupport::TempDir dir("file-write-threads");
    const std::string file = dir / "settings.txt";
    // Texts of two lengths, so a file mixed from both or cut short shows.
    const std::string texts[] = {std::string(3000, 'a') + "\n", std::string(5000, 'b') + "\n"};
    ASSERT_EQ(engine::replaceWholeFile(file, texts[0]), "");

    std::atomic<bool> writing{true};
    std::vector<std::string> failures[2];
    std::set<std::string> seen;
    std::thread reader([&] {
        while (writing.load()) {
            std::ifstream in(file, std::ios::binary);
            seen.insert(std::string(std::istreambuf_iterator<char>(in), {}));
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < 300; ++i)
                if (std::string why = engine::replaceWholeFile(file, texts[w]); !why.empty())
                    failures[w].push_back(why);
        });
    for (std::thread& t : writers) t.join();
    writing = false;
    reader.join();

    EXPECT_EQ(failures[0], std::vector<std::string>{});
    EXPECT_EQ(failures[1], std::vector<std::string>{});
    for (const std::string& text : seen) EXPECT_TRUE(text == texts[0] || text == texts[1]) << text.size() << " bytes";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"settings.txt"});
}

}  // namespace
