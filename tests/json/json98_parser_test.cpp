// Reading JSON text: values, numbers, strings, errors and the nesting limit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "json98/json98.h"

using json98::Json;
using json98::JsonParser;

namespace {

// A parse that succeeds gives "(no error)", which matches none of the listed messages, so an input
// that wrongly parses shows up as a mismatch. The result of parse_json is dropped because the
// parser itself keeps the failure and its message. The argument 0 is the depth of the root value.
std::string first_error(const std::string& text) {
    JsonParser parser(text);
    parser.parse_json(0);
    return parser.failed() ? parser.error() : "(no error)";
}

// Writes open depth times, inner once and close depth times: nested(2, "[", "1", "]") gives
// "[[1]]", and a depth of 0 gives inner alone. For objects, open carries the key too, so each
// level is one member holding the next.
std::string nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(JsonParse, EveryMessageWithTheInputThatRaisesIt) {
    const struct {
        // A std::string keeps its length, so the row with a NUL between two quotes stays 3 bytes
        // long; a plain C string would end after the first quote.
        std::string text;
        std::string message;
    } cases[] = {
        {"", "unexpected end of input"},
        {" \t\r\n", "unexpected end of input"},
        {"[", "unexpected end of input"},
        {"[1,", "unexpected end of input"},
        {"{", "unexpected end of input"},
        {"{\"a\":", "unexpected end of input"},
        {"\"abc", "unexpected end of input in string"},
        {"\"a\\", "unexpected end of input in string"},
        {"\"\t\"", "unescaped (9) in string"},
        {std::string("\"\0\"", 3), "unescaped (0) in string"},
        {"\"\\u12G\"", "bad \\u escape: 12G\""},
        {"\"\\u12", "bad \\u escape: 12"},
        {"\"\\x\"", "invalid escape character 'x' (120)"},
        {"\"\\\xC3\"", "invalid escape character (-61)"},
        {"01", "leading 0s not permitted in numbers"},
        {"-00", "leading 0s not permitted in numbers"},
        {"-", "invalid (0) in number"},
        {"-a", "invalid 'a' (97) in number"},
        {"1.", "at least one digit required in fractional part"},
        {"1.e5", "at least one digit required in fractional part"},
        {"1e+", "at least one digit required in exponent"},
        {"1E", "at least one digit required in exponent"},
        {"tru", "parse error: expected true, got tru"},
        {"falsy", "parse error: expected false, got falsy"},
        {"nul1", "parse error: expected null, got nul1"},
        {nested(102, "[", "", "]"), "exceeded maximum nesting depth"},
        {"{\"a\":1,}", "expected '\"' in object, got '}' (125)"},
        {"{1:2}", "expected '\"' in object, got '1' (49)"},
        {"{\"a\" 1}", "expected ':' in object, got '1' (49)"},
        {"{\"a\":1 ]", "expected ',' in object, got ']' (93)"},
        {"[1 2]", "expected ',' in list, got '2' (50)"},
        {"[1,]", "expected value, got ']' (93)"},
        {"\v1", "expected value, got (11)"},
        {"\xC3\xA9", "expected value, got (-61)"},
        {"'a'", "expected value, got ''' (39)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(first_error(c.text), c.message) << c.text;
        const Json value = Json::parse(c.text);
        // A failure gives null and not the part read so far: "[1," does not give [1].
        EXPECT_TRUE(value.is_null()) << c.text;
        // The text "null" gives a null value as well, so this flag is what tells a failure from
        // it.
        EXPECT_FALSE(value.is_valid()) << c.text;
    }
}

// A number without fraction or exponent that fits 32 bits is an integer and stays exact; the
// others become the nearest float. So 1E2 is a real though it is whole, and 16777217 is kept while
// 16777217.0 becomes 16777216, because floats above 2^24 are 2 apart. As an integer "-0" loses its
// sign, as a real "-0.0" keeps it.
TEST(JsonParse, ValuesAndTheirKinds) {
    const struct {
        std::string text;
        std::int32_t type;
        std::string dump;
        // False beside a usable value means that text was left over after it: "1 x" still gives 1.
        // An error inside the value gives null instead.
        bool valid;
    } cases[] = {
        {" \t\r\n1\n", Json::NUMBER_INT, "1", true},
        {"1 x", Json::NUMBER_INT, "1", false},
        {"[1] [2]", Json::ARRAY, "[1]", false},
        {"true", Json::BOOL, "true", true},
        {"null", Json::NUL, "null", true},
        {"-0", Json::NUMBER_INT, "0", true},
        {"2147483647", Json::NUMBER_INT, "2147483647", true},
        {"-2147483648", Json::NUMBER_INT, "-2147483648", true},
        {"16777217", Json::NUMBER_INT, "16777217", true},
        // Integers that fit no 32-bit integer become reals, at 15 bytes and beyond.
        {"2147483648", Json::NUMBER_REAL, "2147483648.000000", true},
        {"9999999999", Json::NUMBER_REAL, "10000000000.000000", true},
        {"123456789012345", Json::NUMBER_REAL, "123456788103168.000000", true},
        {"-12345678901234", Json::NUMBER_REAL, "-12345679020032.000000", true},
        {"1234567890123456", Json::NUMBER_REAL, "1234567948140544.000000", true},
        {"-0.0", Json::NUMBER_REAL, "-0.000000", true},
        {"1E2", Json::NUMBER_REAL, "100.000000", true},
        {"16777217.0", Json::NUMBER_REAL, "16777216.000000", true},
        {"2.5e-1", Json::NUMBER_REAL, "0.250000", true},
        {"1e39", Json::NUMBER_REAL, "340282346638528859811704183484516925440.000000", true},
        {"-1e99999999999999999999", Json::NUMBER_REAL, "-340282346638528859811704183484516925440.000000", true},
        {"\"\\u00e9\"", Json::STRING, "\"\xC3\xA9\"", true},
        {"{\"b\":[],\"a\":{}}", Json::OBJECT, "{\"a\":{},\"b\":[]}", true},
        {"{\"k\":1,\"k\":2}", Json::OBJECT, "{\"k\":2}", true},
        {"[ 1 , [ ] , { } ]", Json::ARRAY, "[1,[],{}]", true},
    };
    for (const auto& c : cases) {
        const Json value = Json::parse(c.text);
        EXPECT_EQ(value.type(), c.type) << c.text;
        EXPECT_EQ(value.dump(), c.dump) << c.text;
        // The dump does not show the flag, "1 x" and "1" both dump as "1", so it needs a check of
        // its own.
        EXPECT_EQ(value.is_valid(), c.valid) << c.text;
    }
}

// Rounding must go from the decimal text to the float in one step. 16777217.000000001 lies just
// above the midpoint of 16777216 and 16777218, so it goes up. Rounded to a double first, it would
// lose its last digit, land on the midpoint and then go to the even neighbour 16777216.
TEST(JsonParse, RealsHaveSinglePrecision) {
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"0.1", 0.1f},
        {"3.14159265358979", 3.14159265358979f},
        {"1e-40", 1e-40f},  // subnormal
        {"1e-50", 0.0f},
        {"0e999999999", 0.0f},
        {"0.00000000000000000000000000000000000000000000000000000001e60", 1e4f},
        // Next to the point halfway between two floats, on either side and on it.
        {"16777217.000000001", 16777218.0f},
        {"16777216.999999999", 16777216.0f},
        {"16777219e0", 16777220.0f},
        {"-65.613616999999977", -65.613616999999977f},
        {"0.000000000000000000000000000000000000011754943508222875", FLT_MIN},
        {"340282346638528859811704183484516925440", FLT_MAX},
        // More digits than 64 bits hold.
        {"0.10000000000000000000000000001", 0.1f},
        {"123456789012345678901234567890e-10", 1.2345679e19f},
    };
    for (const auto& c : cases) {
        const Json value = Json::parse(c.text);
        // The row of 39 digits has neither point nor exponent; its size alone makes it a real.
        EXPECT_EQ(value.type(), Json::NUMBER_REAL) << c.text;
        // The comparison is exact on the widened float. A parser that kept 0.1 in double precision
        // would fail here, since 0.1 and 0.1f differ as doubles.
        EXPECT_EQ(value.double_value(), static_cast<double>(c.value)) << c.text;
    }
    // -0.0 compares equal to 0.0, so the table above cannot notice a lost sign. This text
    // underflows to zero, the next one is zero as written.
    EXPECT_TRUE(std::signbit(Json::parse("-1e-50").double_value()));
    EXPECT_TRUE(std::signbit(Json::parse("-0.000").double_value()));
    EXPECT_EQ(Json::parse("-1e39").double_value(), -static_cast<double>(FLT_MAX));
}

TEST(JsonParse, RealsMatchTheCLibraryConversion) {
    // Decimal texts of many lengths and exponents across the float range, each read as the
    // C library's correctly rounded conversion reads it.
    std::mt19937_64 random(17);
    // The generator has a fixed seed, so each run reads the same texts and a failure can be
    // repeated.
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        // Between 1 and 22 digits, so some texts carry more than a 64-bit integer can hold.
        const int digits = 1 + static_cast<int>(random() % 22);
        // The first digit is 1 to 9, because a 0 followed by another digit would be a parse error.
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + (d == 0 ? 1 + random() % 9 : random() % 10));
        // The number of digits after the point, at most digits - 1, so that one is left in front
        // of it: "123" with 2 becomes "1.23", and with 0 it gets no point.
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits));
        if (point > 0) text.insert(text.size() - static_cast<std::size_t>(point), ".");
        // Exponents run from -45 to 34. As each text has one, even short digit runs are read as
        // reals and not as integers.
        text += "e" + std::to_string(static_cast<int>(random() % 80) - 45);
        const float expected = std::strtof(text.c_str(), nullptr);
        // Overflow is left out because strtof gives infinity where the parser stops at FLT_MAX.
        // Nonzero results below FLT_MIN are left out too, while underflow to zero is still
        // compared.
        if (!std::isfinite(expected) || (expected != 0.0f && std::fabs(expected) < FLT_MIN)) continue;
        EXPECT_EQ(Json::parse(text).double_value(), static_cast<double>(expected)) << text;
    }
}

// A high and a low surrogate join into one code point: D83D and DE00 give 0x10000 + 0x3D * 0x400 +
// 0x200 = 0x1F600, four bytes in UTF-8. A surrogate without its partner is written by itself in
// three bytes. In D83D D83D DE00 the first stands alone and the second still finds its partner.
TEST(JsonParse, StringEscapesAndSurrogates) {
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"\"\\b\\f\\n\\r\\t\\\"\\\\\\/\"", "\b\f\n\r\t\"\\/"},
        {"\"\\u0041\\u0042\"", "AB"},
        {"\"\\u0000\"", std::string(1, '\0')},
        {"\"\\u07FF\\u0800\"", "\xDF\xBF\xE0\xA0\x80"},
        {"\"\\uD83D\\uDE00\"", "\xF0\x9F\x98\x80"},
        {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
        {"\"\\uD83Da\"",
         "\xED\xA0\xBD"
         "a"},
        {"\"\\uD83D\\n\"", "\xED\xA0\xBD\n"},
        {"\"\\uD83D\"", "\xED\xA0\xBD"},
        {"\"\\uDE00\\uD83D\"", "\xED\xB8\x80\xED\xA0\xBD"},
        {"\"\\uD83D\\uD83D\\uDE00\"", "\xED\xA0\xBD\xF0\x9F\x98\x80"},
        {"\"raw \xC3\xA9 \xFF\"", "raw \xC3\xA9 \xFF"},
    };
    for (const auto& c : cases) {
        const Json value = Json::parse(c.text);
        // Neither a lone surrogate nor the raw byte 0xFF makes the text invalid.
        EXPECT_TRUE(value.is_valid()) << c.text;
        EXPECT_EQ(value.string_value(), c.bytes) << c.text;
    }
}

// With the root at depth 0, a value inside n arrays is at depth n, and 100 is the deepest allowed.
// So 101 arrays pass when the innermost is empty, as that one sits at depth 100, but fail around a
// value, which would sit at depth 101.
TEST(JsonParse, NestingStopsBelowDepth101) {
    const struct {
        // Labels a failure in place of the text, which is 100000 bytes long in one row.
        const char* name;
        std::string text;
        bool valid;
    } cases[] = {
        {"101 arrays, innermost empty", nested(101, "[", "", "]"), true},
        {"100 arrays around a value", nested(100, "[", "1", "]"), true},
        {"101 arrays around a value", nested(101, "[", "1", "]"), false},
        {"101 objects, innermost empty", nested(100, "{\"a\":", "{}", "}"), true},
        {"101 objects around a value", nested(101, "{\"a\":", "1", "}"), false},
        {"a deep unclosed text", std::string(100000, '['), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Json::parse(c.text).is_valid(), c.valid) << c.name;
    }
    // The flag does not say why a text failed; this ties the object case to the limit and not to
    // some other error.
    EXPECT_EQ(first_error(nested(101, "{\"a\":", "1", "}")), "exceeded maximum nesting depth");
}

TEST(JsonParse, RepeatedKeyAssignsOverTheEarlierMember) {
    // The last value wins; as with any assignment the earlier text stays behind it.
    const Json value = Json::parse("{\"k\":\"first\",\"k\":7}");
    EXPECT_EQ(value["k"].type(), Json::NUMBER_INT);
    EXPECT_EQ(value["k"].int_value(), 7);
    EXPECT_EQ(value["k"].string_value(), "first");
}

TEST(JsonParse, MembersOfNestedObjectsWithEscapedKeys) {
    const struct {
        const char* name;
        std::string text;
        std::string dump;
    } cases[] = {
        {"an escaped key repeats a plain one", "{\"a\\u0062\":1,\"ab\":2,\"a\":3}", "{\"a\":3,\"ab\":2}"},
        {"escaped keys at several depths",
         "{\"\\u006b\":{\"\\u006b\":[1,{\"x\\n\":2}],\"j\":{}},\"\\u006b2\":[[],{}],\"a\":\"\\u0041\"}",
         "{\"a\":\"A\",\"k\":{\"j\":{},\"k\":[1,{\"x\n\":2}]},\"k2\":[[],{}]}"},
        {"keys sharing their first eight bytes", "{\"abcdefghZ\":1,\"abcdefgh\":2,\"abcdefghA\":3,\"abcdefg\":4}",
         "{\"abcdefg\":4,\"abcdefgh\":2,\"abcdefghA\":3,\"abcdefghZ\":1}"},
        {"keys sharing their first sixteen bytes",
         "{\"abcdefghijklmnopZ\":1,\"abcdefghijklmnop\":2,\"abcdefghijklmnopA\":3,\"abcdefghijklmno\":4,"
         "\"abcdefghijklmnop\":5,\"abcdefghijklmnopZ\":6}",
         "{\"abcdefghijklmno\":4,\"abcdefghijklmnop\":5,\"abcdefghijklmnopA\":3,\"abcdefghijklmnopZ\":6}"},
        {"a NUL inside a key", std::string("{\"a\\u0000\":1,\"a\":2}"), std::string("{\"a\":2,\"a\0\":1}", 14)},
    };
    for (const auto& c : cases) {
        const Json value = Json::parse(c.text);
        EXPECT_TRUE(value.is_valid()) << c.name;
        EXPECT_EQ(value.dump(), c.dump) << c.name;
    }

    // Many members, read in descending order with one key given twice.
    std::string text = "{";
    std::string dump = "{";
    // Adding 100 gives each key three digits, so text order equals number order: "k100" to "k160".
    // Each member can end in a comma because the repeated key follows.
    for (int i = 60; i >= 0; --i) text += "\"k" + std::to_string(100 + i) + "\":" + std::to_string(i) + ",";
    text += "\"k130\":\"again\"}";
    for (int i = 0; i <= 60; ++i) {
        // The comma goes before each member but the first, and member 30 shows the later value.
        dump += (i ? ",\"k" : "\"k") + std::to_string(100 + i) + "\":" + (i == 30 ? "\"again\"" : std::to_string(i));
    }
    dump += "}";
    const Json many = Json::parse(text);
    EXPECT_EQ(many.dump(), dump);
    // The earlier number is still in its storage, which shows that the member was neither rebuilt
    // nor added a second time.
    EXPECT_EQ(many["k130"].int_value(), 30) << "the repeated key was assigned over";
}

TEST(JsonParse, DumpReadsBackToTheSameDump) {
    // Keys are dumped as stored, so these keys need no escapes.
    const char* texts[] = {
        "{\"ab\":[1,-2.5,\"\\u2028\\u0001\",null,true,{}],\"\":1e-9}",
        "[1e39,-0.0,2147483648,\"\\uDE00\"]",
    };
    // The two dumps are compared with each other, not with the input, because the first dump may
    // change the spelling: 1e-9 becomes 0.000000 and 1e39 becomes the digits of FLT_MAX.
    for (const char* text : texts) {
        const std::string first = Json::parse(text).dump();
        const Json again = Json::parse(first);
        EXPECT_TRUE(again.is_valid()) << first;
        EXPECT_EQ(again.dump(), first);
    }
}

}  // namespace
