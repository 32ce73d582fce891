#pragma once
// What the server reads from a run file's header before it spends a replay on it: the seed and
// rules version it claims, who played and how long.

#include <cstdint>
#include <string_view>

namespace server {

struct RunFacts {
    std::uint64_t seed = 0;
    std::int64_t rulesVersion = 0;
    std::int64_t frames = 0;  // the frames the run claims to have lasted
    bool demo = false;        // the bot played it all (a demo)
    bool bot = false;         // the bot played some of it
};

// Throws ApiError (400, "unreadable") for a file that does not read.
RunFacts readRunFacts(std::string_view runFile);
std::int64_t currentRulesVersion();
std::size_t maxRunFileBytes();

}  // namespace server
