// The native side of the page benchmark: the game inside the page (web::PageApp), built for
// this machine, plays a run frame by frame as the page does (a step, then the software
// renderer draws the screen), and prints one JSON line of the frame times. Frames run back to
// back, or with --paced one every 1/60 s of the clock, as the page's animation frames and the
// window's frames come: a frame after a rest finds colder caches and a slower core than one
// right after another, and costs much more.
//
//   page_frames WIDTH HEIGHT FRAMES [--paced] [page options...]
//   e.g. page_frames 1280 720 1200 --paced --seed 7 --start runner --autoplay

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/sdl_resources.h"
#include "page_app.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: page_frames WIDTH HEIGHT FRAMES [--paced] [page options...]\n");
        return 2;
    }
    engine::installSdlResources();
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), frames = std::atoi(argv[3]);
    const bool paced = argc > 4 && std::string(argv[4]) == "--paced";
    const std::vector<std::string> args(argv + (paced ? 5 : 4), argv + argc);
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "kavaroo-page-frames";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    std::vector<double> ms;
    {
        web::PageApp app(args, KAVAROO_ASSETS_DIR, data.string(), {});
        app.launch(width, height);
        for (int i = 0; i < frames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            if (!app.step()) break;
            app.draw();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (paced) std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        }
    }
    std::filesystem::remove_all(data);
    if (ms.empty()) return 1;
    double total = 0;
    for (double m : ms) total += m;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) { return sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))]; };
    std::printf("{\"frames\":%zu,\"mean_ms\":%.3f,\"p50_ms\":%.3f,\"p95_ms\":%.3f,\"max_ms\":%.3f}\n", ms.size(),
                total / static_cast<double>(ms.size()), at(0.5), at(0.95), sorted.back());
    return 0;
}
