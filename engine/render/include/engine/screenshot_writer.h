#pragma once
// Screenshots written on a thread of their own: the run hands over a copy of the pixels and
// goes on with its next frame while the PNG is compressed and written. Every shot handed over
// is written, in order, before finish() returns (or the writer is destroyed), and a write that
// failed is reported to the run as the AssetError the synchronous write would have thrown.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/texture.h"

namespace engine {

class ScreenshotWriter {
public:
    // At most `maxWaiting` shots wait for the writer (each holds a copy of its pixels); one more
    // waits in write() until there is room, so a run of many shots cannot pile up memory.
    explicit ScreenshotWriter(size_t maxWaiting = 2);
    ~ScreenshotWriter();  // writes whatever is still waiting; its errors are lost (call finish())
    ScreenshotWriter(const ScreenshotWriter&) = delete;
    ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

    // Copies `image` and writes it to `path` as PNG on the writer's thread.
    void write(const Image& image, const std::string& path);
    // Calls `announce` with each file written since the last call, in the order handed over,
    // then throws the AssetError of the first write that failed, if one did (once; the shots
    // after a failed one are still written, but not announced).
    void report(const std::function<void(const std::string&)>& announce);
    // Waits until every shot handed over is written, then reports as report() does.
    void finish(const std::function<void(const std::string&)>& announce);

private:
    struct Shot {
        Image image;
        std::string path;
    };
    void run();
    // Writes the first waiting shot and records how it went; `lock` holds mutex_ on entry and exit.
    void writeWaiting(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Shot> waiting_;
    bool busy_ = false;  // a shot is being written
    bool stopping_ = false;
    size_t maxWaiting_;
    std::vector<std::string> written_;
    std::exception_ptr failure_;  // the first failed write, until reported
    bool failedOnce_ = false;
    std::thread thread_;
};

}  // namespace engine
