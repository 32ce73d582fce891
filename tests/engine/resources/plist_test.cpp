/*
 * Hands small property lists, held as strings, to parsePlist and checks the tree of Value objects
 * that comes back, then checks how a Value converts and copies on its own. Bad lists must end in
 * an AssetError that carries the name given to the parser and says what is wrong. The tests share
 * no state, so their order does not matter.
 */
#include "engine/plist.h"

#include <gtest/gtest.h>

#include "engine/assets.h"

using namespace engine;

namespace {

// Adds the root element, so a test gives only its content.
Value parse(const std::string& body) {
    return parsePlist("<plist version=\"1.0\">" + body + "</plist>", "test.plist");
}

TEST(PlistTest, EveryElementType) {
    Value v = parse(
        "<dict>"
        "<key>s</key><string>text &amp; more</string>"
        "<key>r</key><real>-2.5</real>"
        "<key>i</key><integer>42</integer>"
        "<key>ir</key><integer>7.9</integer>"
        "<key>t</key><true/>"
        "<key>f</key><false/>"
        "<key>d</key><data>aGk=\n</data>"
        "<key>when</key><date>2014-01-02T03:04:05Z</date>"
        "<key>a</key><array><integer>1</integer><string>two</string><dict/></array>"
        "<key>nested</key><dict><key>x</key><real>1e3</real></dict>"
        "</dict>");
    ASSERT_EQ(v.type(), Value::Type::Map);
    EXPECT_EQ(v["s"].asString(), "text & more");
    EXPECT_DOUBLE_EQ(v["r"].asDouble(), -2.5);
    // Truncated toward zero: rounding down would give -3.
    EXPECT_EQ(v["r"].asInt(), -2);
    EXPECT_EQ(v["i"].type(), Value::Type::Int);
    EXPECT_EQ(v["i"].asInt(), 42);
    // A fraction inside an integer element is accepted and dropped, not rounded up to 8.
    EXPECT_EQ(v["ir"].asInt(), 7);
    EXPECT_TRUE(v["t"].asBool());
    EXPECT_FALSE(v["f"].asBool());
    // aGk= is base64 for the two bytes of hi; the line break after it in the input must be
    // ignored.
    EXPECT_EQ(v["d"].asString(), "hi");
    EXPECT_EQ(v["when"].asString(), "2014-01-02T03:04:05Z");
    ASSERT_EQ(v["a"].asValueVector().size(), 3u);
    EXPECT_EQ(v["a"].asValueVector()[1].asString(), "two");
    EXPECT_EQ(v["nested"]["x"].asInt(), 1000);
    // An absent key reads as null, and null reads as 0, so a caller can look up and convert
    // without testing first.
    EXPECT_TRUE(v["missing"].isNull());
    EXPECT_EQ(v["missing"].asInt(), 0);
}

TEST(PlistTest, ValueReadsDropFractionsAndNeverFail) {
    struct Case {
        Value value;
        int asInt;
        double asDouble;
        bool asBool;
    };
    // 1e12 does not fit an int and is held at the largest one, 2147483647. The text "true" counts
    // as true although it reads as 0, while the text "x" is false.
    const Case cases[] = {
        {Value(12.9), 12, 12.9, true},    {Value(-12.9), -12, -12.9, true}, {Value("12.9"), 12, 12.9, true},
        {Value("  7"), 7, 7, true},       {Value("x"), 0, 0, false},        {Value(), 0, 0, false},
        {Value(true), 1, 1, true},        {Value("true"), 0, 0, true},      {Value(1e12), 2147483647, 1e12, true},
        {Value(ValueMap{}), 0, 0, false}, {Value(0), 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.asString());
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asBool(), c.asBool);
    }
}

TEST(PlistTest, IntegersBeyondSixtyFourBitsStayReal) {
    // Converting these to a 64-bit integer before the range check would be undefined.
    struct Case {
        const char* text;
        Value::Type type;
        double value;
    };
    // A whole number within the signed 64-bit range becomes Int even when written with an
    // exponent, as 1e18 is; 1e20 is past the limit of about 9.22e18 and stays Double. Spaces
    // around the number and a plus sign are accepted.
    const Case cases[] = {
        {"9223372036854775807", Value::Type::Int, 9223372036854775807.0},
        {"1e18", Value::Type::Int, 1e18},
        {"1e20", Value::Type::Double, 1e20},
        {"-1e300", Value::Type::Double, -1e300},
        {" +7 ", Value::Type::Int, 7},
    };
    for (const Case& c : cases) {
        Value v = parsePlist(std::string("<plist><integer>") + c.text + "</integer></plist>", "n.plist");
        EXPECT_EQ(v.type(), c.type) << c.text;
        EXPECT_DOUBLE_EQ(v.asDouble(), c.value) << c.text;
    }
}

TEST(PlistTest, CopiesDoNotShareChanges) {
    Value a(ValueMap{{"x", Value(1)}});
    Value b = a;
    b.mutableMap()["x"] = Value(2);
    EXPECT_EQ(a["x"].asInt(), 1);
    EXPECT_EQ(b["x"].asInt(), 2);
}

TEST(PlistTest, BadListsNameTheFileAndTheReason) {
    struct Case {
        std::string text;
        const char* reason;
    };
    // The reason need only be a part of the message. With two keys in a row the error names the
    // first, the one left without a value.
    const Case cases[] = {
        {"<plist><dict><key>a</key>", "malformed XML"},
        {"<plist></plist>", "empty property list"},
        {"<plist><dict><integer>1</integer></dict></plist>", "without a <key>"},
        {"<plist><dict><key>a</key><key>b</key><true/></dict></plist>", "<key> a without a value"},
        {"<plist><real>abc</real></plist>", "bad number 'abc'"},
        {"<plist><integer>nan</integer></plist>", "bad number 'nan'"},
        {"<plist><real>inf</real></plist>", "bad number 'inf'"},
        {"<plist><real>1e999</real></plist>", "bad number '1e999'"},
        {"<plist><integer>12 apples</integer></plist>", "bad number '12 apples'"},
        {"<plist><data>a$b=</data></plist>", "bad base64"},
        {"<plist><vector/></plist>", "unknown property-list element <vector>"},
        {"<plist>" + std::string(200, 'x') + "</plist>", "empty property list"},
        {std::string(100, '<'), "malformed XML"},
    };
    for (const Case& c : cases) {
        try {
            parsePlist(c.text, "bad.plist");
            ADD_FAILURE() << c.text;
        } catch (const AssetError& e) {
            EXPECT_EQ(e.file(), "bad.plist");
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // A hundred arrays, properly closed, so the refusal comes from the nesting depth and not from
    // malformed XML.
    std::string deep;
    for (int i = 0; i < 100; ++i) deep += "<array>";
    for (int i = 0; i < 100; ++i) deep += "</array>";
    EXPECT_THROW(parsePlist("<plist>" + deep + "</plist>", "deep.plist"), AssetError);
    EXPECT_THROW(readPlistDictionary("no/such/file.plist"), AssetError);
}

}  // namespace
