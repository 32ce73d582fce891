// The desktop's Play Games file is written outside the lock that its screens take every frame,
// so two threads can save at once: the file must still end up holding the newest state.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "gpg/backend.h"
#include "temp_dir.h"

namespace {

// Each round ends with both threads saving at about the same moment, where an older text
// written last would lose the other thread's last score.
TEST(LocalBackendSavesTest, SavesFromTwoThreadsLeaveTheNewestStateOnDisk) {
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        testsupport::TempDir dir;
        {
            gpg::LocalBackend backend(dir.str());
            auto submit = [&backend](const char* board) {
                for (uint64_t score = 1; score <= 5; ++score) backend.submitScore(board, score);
            };
            std::thread a(submit, "A");
            std::thread b(submit, "B");
            a.join();
            b.join();
        }
        const std::vector<uint64_t> all{5, 4, 3, 2, 1};
        gpg::LocalBackend reread(dir.str());
        ASSERT_EQ(reread.bestScores("A"), all);
        ASSERT_EQ(reread.bestScores("B"), all);
    }
}

}  // namespace
