/*
 * Checks the strict number readers and the word splitter for lines. The whole-text readers return
 * a value only if the entire text, apart from surrounding white space, is a number in range, and
 * nullopt otherwise. readLeadingReal instead takes the number at the front and hands back what
 * follows it, so a caller can walk along a list.
 */
#include "engine/number_reader.h"

#include <gtest/gtest.h>

#include <clocale>

#include "engine/line_reader.h"

using namespace engine;

namespace {

TEST(NumberReaderTest, WholeTextOnlyInRangeAndWithoutLocale) {
    struct Case {
        const char* text;
        std::optional<int64_t> integer;  // in [-1000, 1000]
        std::optional<double> real;
    };
    const Case cases[] = {
        {"12", 12, 12.0},
        {" \t-7\r\n", -7, -7.0},
        {"+3", 3, 3.0},
        {"1000", 1000, 1000.0},
        {"1001", std::nullopt, 1001.0},  // out of the integer range asked for
        {"2.5", std::nullopt, 2.5},
        {"-1e3", std::nullopt, -1000.0},
        {".5", std::nullopt, 0.5},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+-3", std::nullopt, std::nullopt},
        {"12px", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"1,5", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"1e400", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The integer reader takes no fraction or exponent: -1e3 is a whole number within the
        // range, yet only readReal accepts it.
        EXPECT_EQ(readInteger(c.text, -1000, 1000), c.integer);
        EXPECT_EQ(readReal(c.text), c.real);
    }
    // Without bounds the limits are those of the type: one more than the largest value gives
    // nullopt and does not wrap or clamp.
    EXPECT_EQ(readInteger("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(readInteger("9223372036854775808"), std::nullopt);
    EXPECT_EQ(readUnsigned("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(readUnsigned("18446744073709551616"), std::nullopt);
    EXPECT_EQ(readUnsigned("-1"), std::nullopt);  // never wrapped to a huge count
    EXPECT_EQ(readUnsigned("5", 4), std::nullopt);
    EXPECT_EQ(readFloat("1e39"), std::nullopt);  // finite as a double only
    EXPECT_EQ(readFloat("-2.5"), -2.5f);

    // A decimal comma locale changes nothing.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        // Runs only where this locale is installed, as setlocale returns null otherwise.
        EXPECT_EQ(readReal("1.5"), 1.5);
        EXPECT_EQ(readReal("1,5"), std::nullopt);
        // The locale belongs to the whole process and would carry over into later tests.
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST(NumberReaderTest, LeadingNumberOfAList) {
    std::string_view rest;
    EXPECT_EQ(readLeadingReal("  -3.5,7}", rest), -3.5);
    // The separator stays in the rest, for the caller to check and skip.
    EXPECT_EQ(rest, ",7}");
    EXPECT_EQ(readLeadingReal("+2e1x", rest), 20.0);
    EXPECT_EQ(rest, "x");
    EXPECT_EQ(readLeadingReal("px", rest), std::nullopt);
    EXPECT_EQ(readLeadingReal("nan", rest), std::nullopt);
}

TEST(LineReaderTest, WordsOfEachLineWithoutComments) {
    std::vector<std::pair<int, std::vector<std::string>>> seen;
    forEachWordLine(
        "# heading\n1 down\t0 5 5   # a tap\r\n\n   \r\n2 key 6\n#\nlast  word",
        [&](int line, const auto& w) { seen.emplace_back(line, std::vector<std::string>(w.begin(), w.end())); });
    const std::vector<std::pair<int, std::vector<std::string>>> expected = {
        {2, {"1", "down", "0", "5", "5"}},
        {5, {"2", "key", "6"}},
        {7, {"last", "word"}},
    };
    EXPECT_EQ(seen, expected);
}

}  // namespace
