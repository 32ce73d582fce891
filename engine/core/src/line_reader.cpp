/*
 * Splits text into lines and blank-separated words, and calls back for each line that has a word
 * left once its '#' comment is cut off.
 */
#include "engine/line_reader.h"

namespace engine {

void forEachWordLine(std::string_view text,
                     const std::function<void(int line, const std::vector<std::string_view>& words)>& each) {
    // The words point into the caller's text, and the vector is reused for the next line, so a
    // callback must copy what it keeps.
    std::vector<std::string_view> words;
    int number = 0;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        // Blank and comment lines count too, so the number matches the one an editor shows.
        ++number;
        line = line.substr(0, line.find('#'));
        words.clear();
        size_t at = 0;
        while (true) {
            at = line.find_first_not_of(" \t\r\v\f", at);
            if (at == std::string_view::npos) break;
            size_t end = line.find_first_of(" \t\r\v\f", at);
            words.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
            if (end == std::string_view::npos) break;
            at = end;
        }
        if (!words.empty()) each(number, words);
    }
}

}  // namespace engine
