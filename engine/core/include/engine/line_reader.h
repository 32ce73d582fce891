#pragma once
// The reader of our line formats (input scripts, injected device events): one record a line,
// words split by blanks, '#' starts a comment that runs to the end of the line.

#include <functional>
#include <string_view>
#include <vector>

namespace engine {

// Calls `each(line, words)` for every line that has words once its comment is cut off;
// lines count from 1. CR before a line break is a blank.
void forEachWordLine(std::string_view text,
                     const std::function<void(int line, const std::vector<std::string_view>& words)>& each);

}  // namespace engine
