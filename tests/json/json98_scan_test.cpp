// Finding the bytes of a string that need attention: the vector path (SSE2 on x86-64, NEON on
// ARM64) finds the same byte as the one-byte-at-a-time path, wherever the byte lies against
// the sixteen looked at at once and wherever the text starts in memory.
#include "json98/json98_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using json98::scan::next_special;
using json98::scan::next_special_bytewise;

// Where each path stops in `text` (as an index), for both kinds of scan.
template <bool Lead>
void expectSameStop(const char* begin, const char* end, long expected) {
    EXPECT_EQ(next_special<Lead>(begin, end) - begin, expected) << "vector path, lead " << Lead;
    EXPECT_EQ(next_special_bytewise<Lead>(begin, end) - begin, expected) << "bytewise path, lead " << Lead;
}

TEST(JsonScan, BothPathsStopAtTheFirstSpecialByteAtEveryPlaceLengthAndStart) {
    // Each byte planted alone in plain text, with the stop it must give with and without the
    // lead byte of U+2028/U+2029 counted. The near misses sit just past each special range.
    const struct {
        unsigned char byte;
        bool special, specialWithLead;
    } planted[] = {
        {'"', true, true},    {'\\', true, true},   {0x00, true, true},   {0x1F, true, true},
        {'\n', true, true},   {0xE2, false, true},  {0x20, false, false}, {'!', false, false},
        {'#', false, false},  {'[', false, false},  {']', false, false},  {0x7F, false, false},
        {0x80, false, false}, {0xE1, false, false}, {0xE3, false, false}, {0xFF, false, false},
    };
    std::vector<char> buffer(128 + 16);
    for (int start = 0; start < 16; ++start)
        for (int length = 0; length <= 70; ++length)
            for (const auto& p : planted)
                for (int at = 0; at < length; ++at) {
                    SCOPED_TRACE(testing::Message() << "start " << start << ", length " << length << ", byte "
                                                    << int(p.byte) << " at " << at);
                    char* text = buffer.data() + start;
                    for (int i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
                    text[at] = static_cast<char>(p.byte);
                    // A special byte just past the end must not be reported.
                    text[length] = '"';
                    expectSameStop<false>(text, text + length, p.special ? at : length);
                    expectSameStop<true>(text, text + length, p.specialWithLead ? at : length);
                    if (HasFailure()) return;
                }
}

TEST(JsonScan, TheFirstOfSeveralSpecialBytesIsFound) {
    // Two special bytes in one block of sixteen and in neighbouring blocks: the earlier wins.
    std::string text(48, 'x');
    for (int first = 0; first < 48; ++first)
        for (int second = first + 1; second < 48; second += 5) {
            std::string t = text;
            t[static_cast<size_t>(first)] = '\\';
            t[static_cast<size_t>(second)] = '"';
            SCOPED_TRACE(testing::Message() << first << ", " << second);
            expectSameStop<false>(t.data(), t.data() + t.size(), first);
            expectSameStop<true>(t.data(), t.data() + t.size(), first);
        }
}

}  // namespace
