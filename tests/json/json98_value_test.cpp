// Values, accessors, lookups and the writer.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "json98/json98.h"

using json98::Json;

namespace {

// One row: a value built in code and the exact bytes that dump() must write for it.
struct DumpCase {
    const char* name;
    Json value;
    std::string text;
};

// Reals are narrowed to float before they are written. A finite number too large for that stops at
// FLT_MAX, but infinity is not a number that can be clamped and becomes null, as NaN does. Keys
// sort by unsigned bytes: 0xC3 is 195 and follows 'z' at 122, while as a signed char it would be
// -61 and come first.
TEST(JsonDump, EachKindWritesCompactText) {
    const DumpCase cases[] = {
        {"null", Json(), "null"},
        {"true", Json(true), "true"},
        {"false", Json(false), "false"},
        {"integer", Json(42), "42"},
        {"negative integer", Json(INT_MIN), "-2147483648"},
        {"real with six decimals", Json(2.5), "2.500000"},
        {"small negative real", Json(-0.0001), "-0.000100"},
        {"real below the sixth decimal", Json(1e-7), "0.000000"},
        {"real narrowed to single precision", Json(16777217.0), "16777216.000000"},
        {"real beyond the float range saturates", Json(1e300), "340282346638528859811704183484516925440.000000"},
        {"infinity has no JSON text", Json(std::numeric_limits<double>::infinity()), "null"},
        {"NaN has no JSON text", Json(std::numeric_limits<double>::quiet_NaN()), "null"},
        {"string is encoded", Json("a\"b"), "\"a\\\"b\""},
        {"null text pointer is empty text", Json(static_cast<const char*>(nullptr)), "\"\""},
        {"empty array", Json(Json::array{}), "[]"},
        {"empty object", Json(Json::object{}), "{}"},
        {"array of three kinds", Json(Json::array{Json(1), Json("a\"b"), Json(Json::object{})}), "[1,\"a\\\"b\",{}]"},
        {"object in key order", Json(Json::object{{"b", Json(1)}, {"a", Json(Json::array{Json()})}}),
         "{\"a\":[null],\"b\":1}"},
        {"keys ordered by unsigned bytes", Json(Json::object{{"\xC3\xA9", Json(1)}, {"z", Json(2)}}),
         "{\"z\":2,\"\xC3\xA9\":1}"},
        {"key with a quote is written unescaped", Json(Json::object{{"a\"b", Json(1)}}), "{\"a\"b\":1}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.dump(), c.text) << c.name;
    }
}

// The halves here are exact in binary, so they are real ties: 0.0234375 is 23437.5 millionths and
// goes up to the even 23438, where 0.0078125 goes down. A negative value that rounds to zero keeps
// its minus sign.
TEST(JsonDump, RealsRoundToSixDecimalsAsPrintfDoes) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0078125f, "0.007812"},  // 7812.5 millionths: a tie goes to the even neighbour
        {0.0234375f, "0.023438"},      {-0.0078125f, "-0.007812"},        {-1e-9f, "-0.000000"},
        {1e10f, "10000000000.000000"}, {-3e12f, "-3000000053248.000000"},  // past 2^53 millionths
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Json(static_cast<double>(c.value)).dump(), c.text) << c.value;
    }
    // Floats of every magnitude, by their bits.
    std::mt19937 random(5);
    for (int i = 0; i < 20000; ++i) {
        // Taking 32 random bits as a float spreads the values over all exponents, where a random
        // number from a range would be mostly large.
        const std::uint32_t bits = static_cast<std::uint32_t>(random());
        float value;
        // Copying the bytes is the defined way to read an integer's bits as a float; a pointer
        // cast would break the aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        // Infinity and NaN dump as null, which printf does not write.
        if (!std::isfinite(value)) continue;
        // The longest text is -FLT_MAX: a sign, 39 digits, a point, 6 decimals and the final NUL
        // make 48 bytes.
        char expected[64];
        std::snprintf(expected, sizeof expected, "%f", static_cast<double>(value));
        // The label is the bit pattern, from which the exact float can be rebuilt.
        EXPECT_EQ(Json(static_cast<double>(value)).dump(), expected) << bits;
    }
}

TEST(JsonDump, AppendsLongTextsWhole) {
    // Texts past the writer's first buffer and past what it keeps between dumps, each
    // appended after what the string held.
    for (const std::size_t count : {10u, 5000u, 300000u}) {
        Json::array items;
        std::string expected = "kept[";
        for (std::size_t i = 0; i < count; ++i) {
            const std::string text = "item\n" + std::to_string(i);
            items.emplace_back(text);
            // The items hold a real newline, and the expected text holds the two characters that
            // the writer must put in its place.
            expected += (i ? ",\"item\\n" : "\"item\\n") + std::to_string(i) + "\"";
        }
        expected += "]";
        const Json value(std::move(items));
        // The second dump starts with whatever the first left behind in the writer, so stale bytes
        // or a wrong size would show there.
        for (int round = 0; round < 2; ++round) {
            // dump(out) appends, so the string has to start afresh in each round.
            std::string out = "kept";
            value.dump(out);
            EXPECT_EQ(out, expected) << count << " items, dump " << round;
        }
        std::string encoded = "kept";
        // Here the whole dump is encoded as one string, so its own quotes and backslashes get
        // escaped once more.
        json98::encode(expected, encoded);
        // The 4 is the "kept" already in the target and the 2 is the outer pair of quotes. With 10
        // items the dump has 105 bytes, so the result has 4 + 105 + 2 + 30 = 141.
        EXPECT_EQ(encoded.size(), 4 + expected.size() + 2 + 3 * count) << "two quotes and a backslash escaped per item";
    }
}

// U+2027, U+2028 and U+2029 share the bytes E2 80 and differ in the third, so all three bytes must
// be looked at before one is escaped. The look ahead must stop at the end of the text, where E2 or
// E2 80 may stand alone. After an E2 that starts no separator, the scan has to try again at the
// very next byte.
TEST(JsonEncode, EscapesOnlyWhatJsonNeedsPlusLineSeparators) {
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"plain text", "abc", "\"abc\""},
        {"empty", "", "\"\""},
        {"backslash and quote", "\\\"", "\"\\\\\\\"\""},
        {"named control bytes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {"other control bytes in lower-case hex", "\x01\x1F", "\"\\u0001\\u001f\""},
        {"NUL byte", std::string("a\0b", 3), "\"a\\u0000b\""},
        {"slash and DEL unchanged", "/\x7F", "\"/\x7F\""},
        {"U+2028", "a\xE2\x80\xA8z", "\"a\\u2028z\""},
        {"U+2029", "\xE2\x80\xA9", "\"\\u2029\""},
        {"U+00E9 unchanged", "\xC3\xA9", "\"\xC3\xA9\""},
        {"U+2027 unchanged", "\xE2\x80\xA7", "\"\xE2\x80\xA7\""},
        {"0xE2 at the end unchanged", "a\xE2", "\"a\xE2\""},
        {"0xE2 0x80 at the end unchanged", "\xE2\x80", "\"\xE2\x80\""},
        {"0xE2 before a separator", "\xE2\xE2\x80\xA8", "\"\xE2\\u2028\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json98::encode(c.in), c.out) << c.name;
    }
}

// Each pair gives the same default to a null and to a value that holds something else, so a
// default that is returned too often fails as well.
TEST(JsonAccessors, DefaultsApplyToNullOnly) {
    const Json null_value;
    const Json three(3);
    EXPECT_EQ(null_value.int_value(7), 7);
    EXPECT_EQ(three.int_value(7), 3);
    EXPECT_EQ(null_value.long_value(7), 7);
    EXPECT_EQ(three.long_value(7), 3);
    EXPECT_EQ(null_value.double_value(0.5), 0.5);
    EXPECT_EQ(three.double_value(0.5), 3.0);
    EXPECT_EQ(null_value.float_value(0.5f), 0.5f);
    EXPECT_EQ(Json(0.25).float_value(0.5f), 0.25f);
    EXPECT_TRUE(null_value.bool_value(true));
    EXPECT_FALSE(Json(false).bool_value(true));

    const std::string fallback = "fallback";
    // The addresses are compared because the caller's own string is handed back by reference. The
    // default therefore has to live as long as the result is used, which is why it is a named
    // variable.
    EXPECT_EQ(&null_value.string_value(fallback), &fallback);
    const Json text("text");
    EXPECT_EQ(&text.string_value(fallback), &text.string_value());
    // Only null picks the default: a number's text storage is empty, not the default.
    EXPECT_EQ(three.string_value(fallback), "");
}

// The accessors neither convert nor check the kind. The text "12" leaves the number storage at
// zero, so it reads as 0 and not as 12.
TEST(JsonAccessors, ReadTheirStorageWhateverTheKind) {
    EXPECT_EQ(Json("12").int_value(), 0);
    EXPECT_EQ(Json("12").double_value(), 0.0);
    EXPECT_TRUE(Json("x").array_items().empty());
    // bool_value() reads the first byte of the number storage: zero for 0.0, the low
    // mantissa byte 0x9A for 0.1 on a little-endian machine, the sign/exponent byte on another.
    EXPECT_FALSE(Json(0.0).bool_value());
    EXPECT_TRUE(Json(0.1).bool_value());
    EXPECT_EQ(Json(true).type(), Json::BOOL);
}

// Converting an out-of-range double to an integer with a plain cast is undefined in C++, so the
// limits have to be tested before the cast. In-range numbers lose their fraction towards zero:
// 2147483647.9 gives 2147483647 and -2.9 gives -2. NaN fits no limit and gives 0.
TEST(JsonAccessors, NumbersOutOfRangeSaturate) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double number;
        int as_int;
    } ints[] = {
        {2.9, 2},
        {-2.9, -2},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MAX},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {1e30, INT_MAX},
        {-inf, INT_MIN},
        {nan, 0},
    };
    for (const auto& c : ints) {
        EXPECT_EQ(Json(c.number).int_value(), c.as_int) << c.number;
    }
    // The width of long depends on the platform, so the limits are written as LONG_MIN and
    // LONG_MAX. LONG_MIN is a power of two and converts to double exactly.
    const struct {
        double number;
        long as_long;
    } longs[] = {
        {-2.9, -2},      {1e30, LONG_MAX}, {-1e30, LONG_MIN}, {static_cast<double>(LONG_MIN), LONG_MIN},
        {inf, LONG_MAX}, {nan, 0},
    };
    for (const auto& c : longs) {
        EXPECT_EQ(Json(c.number).long_value(), c.as_long) << c.number;
    }

    // Finite numbers stop at FLT_MAX, but infinity stays infinity, unlike in the integer
    // accessors. Numbers too small for a float become 0.
    const struct {
        double number;
        float as_float;
    } floats[] = {
        {0.1, 0.1f},
        {1e300, FLT_MAX},
        {-1e300, -FLT_MAX},
        {static_cast<double>(FLT_MAX), FLT_MAX},
        {inf, std::numeric_limits<float>::infinity()},
        {1e-300, 0.0f},
    };
    for (const auto& c : floats) {
        EXPECT_EQ(Json(c.number).float_value(), c.as_float) << c.number;
    }
    // NaN is unequal to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(Json(nan).float_value()));
}

TEST(JsonIndex, PositionLookupStaysInBounds) {
    Json list(Json::array{Json(1), Json("two")});
    // The constant reference selects the constant operator[], which answers a bad position with
    // the shared nul_json.
    const Json& const_list = list;
    EXPECT_EQ(const_list[1].string_value(), "two");
    EXPECT_EQ(&const_list[2], &Json::nul_json);
    const Json five(5);
    EXPECT_EQ(&five[0], &Json::nul_json) << "no items at all";

    list[0] = Json(10);
    EXPECT_EQ(list.dump(), "[10,\"two\"]");
    // Out of range, the non-constant form hands out a scratch null; writes to it are lost.
    list[7] = Json("lost");
    // The second lookup must give a fresh null although "lost" was just written to the scratch
    // value.
    EXPECT_TRUE(list[7].is_null());
    // Assigning null would leave the old text in its storage, so is_null() alone does not prove
    // that the scratch value was cleared.
    EXPECT_TRUE(list[7].string_value().empty());
    EXPECT_EQ(list.dump(), "[10,\"two\"]");
    // The write above must not have reached the null that all constant lookups share.
    EXPECT_TRUE(Json::nul_json.is_null());
}

TEST(JsonKeyLookup, ConstantFormNeverInserts) {
    const Json object(Json::object{{"a", Json(1)}});
    EXPECT_EQ(object["a"].int_value(), 1);
    // The address shows that the shared null came back, and the size below that the lookup added
    // no member.
    EXPECT_EQ(&object["missing"], &Json::nul_json);
    EXPECT_EQ(object.object_items().size(), 1u);
}

// Looking up a key in a null value turns it into an object and adds a null member at once, even if
// nothing is assigned. A value of another kind keeps its kind; the member goes into object storage
// that its dump does not show.
TEST(JsonKeyLookup, NonConstantFormInserts) {
    Json null_value;
    Json& member = null_value["k"];
    EXPECT_EQ(null_value.type(), Json::OBJECT);
    EXPECT_EQ(null_value.dump(), "{\"k\":null}");
    EXPECT_EQ(&null_value["k"], &member) << "an existing member is returned, not replaced";
    // The reference from the first lookup still names the member, so writing through it changes
    // the object.
    member = Json(2);
    EXPECT_EQ(null_value.dump(), "{\"k\":2}");

    Json five(5);
    five["hidden"] = Json(1);
    EXPECT_EQ(five.type(), Json::NUMBER_INT);
    EXPECT_EQ(five.dump(), "5");
    EXPECT_EQ(five.object_items().size(), 1u);
}

// The path is cut at each slash and each part is looked up as a member key. "a//c" goes from "a"
// to its member with the empty key and from there to "c", which gives 1. A step that finds no
// member gives nul_json, and so does the empty path.
TEST(JsonAtPath, FollowsMemberKeysOnly) {
    const Json root(Json::object{
        {"a", Json(Json::object{
                  {"b", Json(7)},
                  {"n", Json()},
                  {"", Json(Json::object{{"c", Json(1)}})},
              })},
        {"list", Json(Json::array{Json(3)})},
    });
    const struct {
        const char* path;
        const char* dump;  // nullptr: nul_json itself
    } cases[] = {
        {"", nullptr},       {"a/b", "7"}, {"a/x/b", nullptr}, {"a/n/c", nullptr},  // passes through a null member
        {"a/n", "null"},      // the null member itself, not nul_json
        {"a//c", "1"},        // the doubled slash looks up the empty key
        {"a/", "{\"c\":1}"},  // a trailing slash too
        {"/a", nullptr},      // a leading slash starts at the empty key of the root
        {"list/0", nullptr},  // no array indexing
        {"list", "[3]"},
    };
    for (const auto& c : cases) {
        const Json& found = root.JsonAtPath(c.path);
        if (c.dump) {
            // A null member and a missing one both dump as "null", so the address is what tells
            // them apart.
            EXPECT_NE(&found, &Json::nul_json) << c.path;
            EXPECT_EQ(found.dump(), c.dump) << c.path;
        } else {
            EXPECT_EQ(&found, &Json::nul_json) << c.path;
        }
    }
}

// An assignment changes the kind and overwrites the storage that belongs to the new kind. Storages
// of other kinds keep their old content, out of sight of dump() but readable through their
// accessors.
TEST(JsonAssign, CopiesOnlyTheStorageOfTheSourceKind) {
    Json target("old text");
    target = Json(5);
    EXPECT_EQ(target.type(), Json::NUMBER_INT);
    EXPECT_EQ(target.dump(), "5");
    EXPECT_EQ(target.string_value(), "old text");

    Json list(Json::array{Json(1)});
    list = Json("now text");
    EXPECT_EQ(list.dump(), "\"now text\"");
    EXPECT_EQ(list.array_items().size(), 1u);

    Json number(2.0);
    number = Json();
    EXPECT_TRUE(number.is_null());
    EXPECT_EQ(number.double_value(), 2.0) << "a null carries no storage over";

    Json moved_into("kept");
    // The source is a temporary, so this is the move form; it has to leave the text alone just as
    // the copy does.
    moved_into = Json(Json::array{Json(3)});
    EXPECT_EQ(moved_into.dump(), "[3]");
    EXPECT_EQ(moved_into.string_value(), "kept");
}

TEST(JsonAssign, StoragesOfSeveralKindsLiveSideBySide) {
    Json value("text");
    value = Json(Json::array{Json(1)});
    // The value is an array, so the key adds a member beside the items and does not turn it into
    // an object.
    value["key"] = Json(2);
    EXPECT_EQ(value.type(), Json::ARRAY);
    EXPECT_EQ(value.dump(), "[1]");
    EXPECT_EQ(value.string_value(), "text");
    EXPECT_EQ(value.object_items().size(), 1u);

    value = Json("other");
    // The new text replaces "text", while the items and the member from before stay.
    EXPECT_EQ(value.dump(), "\"other\"");
    EXPECT_EQ(value.array_items().size(), 1u);
    EXPECT_EQ(value["key"].int_value(), 2);

    // A copy or a move takes the storage of the kind only.
    const Json copy(value);
    EXPECT_EQ(copy.string_value(), "other");
    EXPECT_TRUE(copy.array_items().empty());
    EXPECT_TRUE(copy.object_items().empty());
    Json moved(std::move(value));
    EXPECT_EQ(moved.string_value(), "other");
    EXPECT_TRUE(moved.array_items().empty());

    // Empty content replaces what was there.
    Json emptied("full");
    emptied = Json(Json::array{Json(1)});
    // An empty text has nothing to copy but must still overwrite "full"; skipping it would bring
    // the old text back into the dump.
    emptied = Json("");
    EXPECT_EQ(emptied.dump(), "\"\"");
    EXPECT_EQ(emptied.array_items().size(), 1u);
    emptied = Json(Json::array{});
    EXPECT_EQ(emptied.dump(), "[]");
    // The single item has been replaced by the empty list, although it survived the text
    // assignment before.
    EXPECT_TRUE(emptied.array_items().empty());
}

// The flag is not part of what is copied or moved. A new value starts valid whatever its source
// was, and an assignment leaves the target's own flag as it is.
TEST(JsonAssign, ValidFlagBelongsToTheTarget) {
    Json invalid(1);
    invalid.set_valid(false);
    EXPECT_TRUE(Json(invalid).is_valid()) << "a copy starts valid";
    Json moved_from(invalid);
    // moved_from was built as a copy and so started valid; it must be marked again for the move to
    // have an invalid source.
    moved_from.set_valid(false);
    EXPECT_TRUE(Json(std::move(moved_from)).is_valid()) << "so does a moved value";

    Json valid_target("x");
    valid_target = invalid;
    EXPECT_TRUE(valid_target.is_valid());
    EXPECT_EQ(valid_target.int_value(), 1);

    Json invalid_target;
    invalid_target.set_valid(false);
    invalid_target = Json(3);
    // The new number arrives, but the target stays invalid until its flag is set again.
    EXPECT_FALSE(invalid_target.is_valid());
    EXPECT_EQ(invalid_target.int_value(), 3);
}

// The source lies inside the storage that the assignment replaces. Its content has to be taken out
// before the old storage is let go, or the source would be gone halfway: [[1,2],9] assigned from
// its item 0 must end as [1,2].
TEST(JsonAssign, FromAValueItHolds) {
    Json nested(Json::array{Json(Json::array{Json(1), Json(2)}), Json(9)});
    nested = nested[0];
    EXPECT_EQ(nested.dump(), "[1,2]");

    Json object(Json::object{{"in", Json(Json::object{{"x", Json(1)}})}});
    object = std::move(object["in"]);
    EXPECT_EQ(object.dump(), "{\"x\":1}");

    // The source lives in the items while the text storage joins them.
    Json list(Json::array{Json("inner")});
    list = list[0];
    EXPECT_EQ(list.dump(), "\"inner\"");
    // The text goes to other storage, so the items, including the source itself, are still there.
    EXPECT_EQ(list.array_items().size(), 1u);
    Json mixed("kept");
    mixed = Json(Json::array{Json(Json::array{Json(1)})});
    // Array storage is replaced by an array found inside it, while text storage is in use as well
    // and must stay.
    mixed = std::move(mixed[0]);
    EXPECT_EQ(mixed.dump(), "[1]");
    EXPECT_EQ(mixed.string_value(), "kept");

    Json self("same");
    Json& alias = self;
    // Moving a value into itself must keep the content and not empty it first.
    self = std::move(alias);
    EXPECT_EQ(self.dump(), "\"same\"");
}

}  // namespace
