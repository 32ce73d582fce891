#include "runs/verify.h"

#include <ctime>

#include "engine/assets.h"
#include "runs/recorder.h"
#include "runs/replay.h"
#include "runs/run_digest.h"

namespace runs {

namespace {

double cpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The first claim of the summary the replay does not meet; empty when all hold.
std::string unmetClaim(const Summary& claimed, const Summary& replayed) {
    auto differs = [](const char* what, auto claim, auto got) {
        return std::string("the claimed ") + what + " " + claim + " are " + got + " in the replay";
    };
    if (claimed.scene != replayed.scene)
        return "the run claims to end on " + claimed.scene + ", the replay ends on " + replayed.scene;
    if (claimed.miles != replayed.miles)
        return differs("miles", std::to_string(claimed.miles), std::to_string(replayed.miles));
    if (claimed.gifts != replayed.gifts)
        return differs("berries", std::to_string(claimed.gifts), std::to_string(replayed.gifts));
    if (claimed.rabbits != replayed.rabbits)
        return differs("rabbits", std::to_string(claimed.rabbits), std::to_string(replayed.rabbits));
    return {};
}

}  // namespace

void setVerifyAssets(const std::string& assetsDir) {
    engine::Assets::setRoot(assetsDir);
}

Verdict verifyRun(std::string_view bytes, const VerifyLimits& limits) {
    Verdict verdict;
    RunFile run;
    try {
        run = readRunFile(bytes);
    } catch (const RunFileError& e) {
        verdict.reason = e.what();
        return verdict;
    }
    verdict.header = run;
    verdict.header.events.clear();
    verdict.header.digests.clear();
    if (run.rulesVersion != kRulesVersion) {
        verdict.reason = "rules version " + std::to_string(run.rulesVersion) + ", this build plays rules version " +
                         std::to_string(kRulesVersion);
        return verdict;
    }
    if (run.claimed.frames > limits.maxFrames) {
        verdict.reason = "the run claims " + std::to_string(run.claimed.frames) + " frames, more than the " +
                         std::to_string(limits.maxFrames) + " a replay may run";
        return verdict;
    }

    verdict.outcome = Verdict::Differs;
    const double cpuStart = cpuSeconds();
    {
        Replay replay(run);
        size_t nextDigest = 0;
        while (!replay.finished()) {
            if (!replay.step()) {
                verdict.reason = "the game ended at frame " + std::to_string(replay.frame()) + ", the run claims " +
                                 std::to_string(run.claimed.frames);
                break;
            }
            const uint64_t frame = replay.frame();
            if (frame == digestFrame(run, nextDigest)) {
                if (storedDigest(sceneDigest()) != run.digests[nextDigest]) {
                    verdict.firstDifferingFrame = frame;
                    // Its digest is taken after this frame; the drift is within the frames since the last.
                    verdict.reason = "frame " + std::to_string(frame) + ": the game's state differs from the run's";
                    break;
                }
                ++nextDigest;
            }
            if (frame % 600 == 0 && cpuSeconds() - cpuStart > limits.maxCpuSeconds) {
                verdict.reason = "the replay used more than " + std::to_string(limits.maxCpuSeconds) +
                                 " s of CPU by frame " + std::to_string(frame);
                break;
            }
        }
        verdict.replayed = currentSummary();
    }
    if (!verdict.reason.empty()) return verdict;
    verdict.reason = unmetClaim(run.claimed, verdict.replayed);
    if (verdict.reason.empty()) verdict.outcome = Verdict::Holds;
    return verdict;
}

}  // namespace runs
