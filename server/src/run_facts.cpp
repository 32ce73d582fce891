/*
 * Condenses a parsed run file into the few facts the server needs, and passes on the limits of the
 * runs library.
 */
#include "run_facts.h"

#include "api_error.h"
#include "runs/run_file.h"

namespace server {

RunFacts readRunFacts(std::string_view runFile) {
    try {
        runs::RunFile run = runs::readRunFile(runFile);
        RunFacts facts;
        facts.seed = run.seed;
        facts.rulesVersion = run.rulesVersion;
        facts.frames = static_cast<std::int64_t>(run.claimed.frames);
        // Takeover frame 0 means nobody took over: a bot's run is a demo at 0 and `bot` at 300,
        // never both.
        facts.demo = run.botPlayed && run.takeoverFrame == 0;
        facts.bot = run.botPlayed && run.takeoverFrame > 0;
        return facts;
    } catch (const runs::RunFileError& e) {
        throw ApiError(400, "unreadable", e.what());
    }
}

std::int64_t currentRulesVersion() {
    return runs::kRulesVersion;
}
std::size_t maxRunFileBytes() {
    return runs::kMaxRunFileBytes;
}

}  // namespace server
