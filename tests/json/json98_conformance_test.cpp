// The public JSON parsing test suite: y_ files must read valid, n_ files invalid, and the
// i_ files (left open by the JSON standard) must give what is recorded here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "json98/json98.h"

using json98::Json;

namespace {

namespace fs = std::filesystem;

const fs::path kSuiteDir = fs::path(KAVAROO_TESTDATA_DIR) / "JSONTestSuite" / "test_parsing";

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files whose verdict under our grammar differs from the suite's. None so far: a y_ file
// that fails or an n_ file that passes goes here with the rule that decides it.
const std::set<std::string> kKnownExceptions = {};

// What the reader makes of the implementation-defined files: true when valid.
const std::map<std::string, bool> kImplementationDefined = {
    // Numbers beyond the float range saturate, too small ones become zero; big integers
    // become reals.
    {"i_number_double_huge_neg_exp.json", true},
    {"i_number_huge_exp.json", true},
    {"i_number_neg_int_huge_exp.json", true},
    {"i_number_pos_double_huge_exp.json", true},
    {"i_number_real_neg_overflow.json", true},
    {"i_number_real_pos_overflow.json", true},
    {"i_number_real_underflow.json", true},
    {"i_number_too_big_neg_int.json", true},
    {"i_number_too_big_pos_int.json", true},
    {"i_number_very_big_negative_int.json", true},
    // Escaped surrogates that form no pair are written on their own.
    {"i_object_key_lone_2nd_surrogate.json", true},
    {"i_string_1st_surrogate_but_2nd_missing.json", true},
    {"i_string_1st_valid_surrogate_2nd_invalid.json", true},
    {"i_string_incomplete_surrogate_and_escape_valid.json", true},
    {"i_string_incomplete_surrogate_pair.json", true},
    {"i_string_incomplete_surrogates_escape_valid.json", true},
    {"i_string_invalid_lonely_surrogate.json", true},
    {"i_string_invalid_surrogate.json", true},
    {"i_string_inverted_surrogates_U+1D11E.json", true},
    {"i_string_lone_second_surrogate.json", true},
    // Bytes of 0x80 and above inside strings pass unchecked.
    {"i_string_UTF-8_invalid_sequence.json", true},
    {"i_string_UTF8_surrogate_U+D800.json", true},
    {"i_string_invalid_utf-8.json", true},
    {"i_string_iso_latin_1.json", true},
    {"i_string_lone_utf8_continuation_byte.json", true},
    {"i_string_not_in_unicode_range.json", true},
    {"i_string_overlong_sequence_2_bytes.json", true},
    {"i_string_overlong_sequence_6_bytes.json", true},
    {"i_string_overlong_sequence_6_bytes_null.json", true},
    {"i_string_truncated-utf-8.json", true},
    // A byte-order mark or UTF-16 text is no value.
    {"i_string_UTF-16LE_with_BOM.json", false},
    {"i_string_utf16BE_no_BOM.json", false},
    {"i_string_utf16LE_no_BOM.json", false},
    {"i_structure_UTF-8_BOM_empty_object.json", false},
    // Deeper than the nesting limit.
    {"i_structure_500_nested_arrays.json", false},
};

TEST(JsonConformance, TestSuiteParsingFiles) {
    if (!fs::is_directory(kSuiteDir)) GTEST_SKIP() << "no test suite at " << kSuiteDir;
    int counts[3] = {0, 0, 0};
    std::set<std::string> seen_implementation_defined;
    for (const auto& entry : fs::directory_iterator(kSuiteDir)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json") continue;
        const bool valid = Json::parse(read_file(entry.path())).is_valid();
        const bool exception = kKnownExceptions.count(name) != 0;
        switch (name[0]) {
            case 'y':
                ++counts[0];
                EXPECT_EQ(valid, !exception) << name;
                break;
            case 'n':
                ++counts[1];
                EXPECT_EQ(valid, exception) << name;
                break;
            case 'i': {
                ++counts[2];
                const auto it = kImplementationDefined.find(name);
                if (it == kImplementationDefined.end()) {
                    ADD_FAILURE() << name << " has no recorded outcome";
                    break;
                }
                seen_implementation_defined.insert(name);
                EXPECT_EQ(valid, it->second) << name;
                break;
            }
            default:
                break;
        }
    }
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[1], 0);
    EXPECT_EQ(seen_implementation_defined.size(), kImplementationDefined.size())
        << "a recorded i_ file is missing from the suite";
}

}  // namespace
