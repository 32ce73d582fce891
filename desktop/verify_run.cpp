// --verify FILE: the run file replayed headless, with no data folder, no sound and no window.

#include <cstdio>

#include "engine/file_read.h"
#include "run.h"
#include "runs/verify.h"

namespace desktop {

// Reads the file, replays it and reports the verdict: a sentence for people on stderr and, with
// options.summary, one JSON line on stdout, so a script can read stdout by itself.
int verifyRunFile(const shell::Options& options) {
    const engine::FileRead file = engine::readWholeFile(options.verifyFile, runs::kMaxRunFileBytes);
    runs::Verdict verdict;
    // A failed read skips the replay and leaves only the reason set; the reports below then read
    // the values a fresh Verdict starts with.
    if (file.status != engine::FileReadStatus::Ok)
        verdict.reason = file.reason;
    else
        verdict = runs::verifyRun({reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()});
    const char* said = verdict.outcome == runs::Verdict::Holds     ? "holds"
                       : verdict.outcome == runs::Verdict::Differs ? "differs"
                                                                   : "unreadable";
    // A takeoverFrame of 0 means the bot played to the end: a bot's run with 0 adds ", played by
    // the bot", one with 600 the take-over wording.
    if (verdict.outcome == runs::Verdict::Holds)
        std::fprintf(stderr, "kavaroo: %s holds: %llu frames, %d miles%s\n", options.verifyFile.c_str(),
                     static_cast<unsigned long long>(verdict.replayed.frames), verdict.replayed.miles,
                     verdict.header.botPlayed ? (verdict.header.takeoverFrame ? ", the bot's until the player took over"
                                                                              : ", played by the bot")
                                              : "");
    else
        std::fprintf(stderr, "kavaroo: %s %s: %s\n", options.verifyFile.c_str(),
                     verdict.outcome == runs::Verdict::Differs ? "does not hold" : "does not read",
                     verdict.reason.c_str());
    if (options.summary) {
        // The counts printed come from the replay.
        const runs::Summary& s = verdict.replayed;
        std::printf(
            "{\"verdict\":\"%s\",\"frames\":%llu,\"scene\":\"%s\",\"miles\":%d,\"gifts\":%d,\"rabbits\":%d,"
            "\"bot\":%s,\"takeover\":%llu,\"first_differing_frame\":%llu}\n",
            said, static_cast<unsigned long long>(s.frames), s.scene.c_str(), s.miles, s.gifts, s.rabbits,
            verdict.header.botPlayed ? "true" : "false", static_cast<unsigned long long>(verdict.header.takeoverFrame),
            static_cast<unsigned long long>(verdict.firstDifferingFrame));
    }
    // The three outcomes stay distinct for the caller: 0 holds, 1 differs, 2 for anything else, a
    // failed read's default outcome included.
    return verdict.outcome == runs::Verdict::Holds ? 0 : verdict.outcome == runs::Verdict::Differs ? 1 : 2;
}

}  // namespace desktop
