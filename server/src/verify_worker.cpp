#include "verify_worker.h"

#include "engine/sdl_resources.h"
#include "runs/verify.h"
#include "verifier_pool.h"

namespace server {

int verifyWorkerMain(int cpuSeconds, const std::string& assetsDir) {
    // The replay lays out labels as the game does: with the fonts' rasteriser (no display).
    engine::installSdlResources();
    runs::setVerifyAssets(assetsDir);
    return runVerifyWorker(cpuSeconds, [cpuSeconds](const std::string& file) {
        runs::VerifyLimits limits;
        // The replay's own stop comes a little before the process's hard cap, so that a long
        // run is told apart from a runaway one.
        limits.maxCpuSeconds = cpuSeconds;
        runs::Verdict v = runs::verifyRun(file, limits);
        Replay r;
        r.outcome = v.outcome == runs::Verdict::Holds     ? Replay::Outcome::Holds
                    : v.outcome == runs::Verdict::Differs ? Replay::Outcome::Differs
                                                          : Replay::Outcome::Unreadable;
        r.reason = v.reason;
        r.distance = v.replayed.miles;
        r.frames = static_cast<std::int64_t>(v.replayed.frames);
        return r;
    });
}

}  // namespace server
