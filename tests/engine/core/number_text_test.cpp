// Number text: the same values and bytes on every build, whether the standard library converts
// floating-point numbers itself or the portable path does.

#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

enum class Outcome { Ok, OutOfRange, NoNumber };

Outcome outcomeOf(std::errc ec) {
    return ec == std::errc()                      ? Outcome::Ok
           : ec == std::errc::result_out_of_range ? Outcome::OutOfRange
                                                  : Outcome::NoNumber;
}

template <typename T>
struct Read {
    const char* text;
    Outcome outcome;
    size_t used;
    T value;  // -7 where the value is left as it was
};

template <typename T, typename ReadFn>
void expectReads(const std::vector<Read<T>>& cases, ReadFn read, const char* path) {
    for (const Read<T>& c : cases) {
        T value = -7;
        const std::from_chars_result r = read(c.text, c.text + std::strlen(c.text), value);
        EXPECT_EQ(outcomeOf(r.ec), c.outcome) << path << " '" << c.text << "'";
        EXPECT_EQ(static_cast<size_t>(r.ptr - c.text), c.used) << path << " '" << c.text << "'";
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value) && std::signbit(value) == std::signbit(c.value))
                << path << " '" << c.text << "'";
        } else {
            // Bit for bit: the sign of a zero and the last place of a subnormal count.
            EXPECT_EQ(std::memcmp(&value, &c.value, sizeof value), 0)
                << path << " '" << c.text << "' gave " << value << ", not " << c.value;
        }
    }
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const std::vector<Read<double>> kDoubleReads = {
    {"0.1", Outcome::Ok, 3, 0.1},
    {"-0", Outcome::Ok, 2, -0.0},
    {"-.5", Outcome::Ok, 3, -0.5},
    {"1.", Outcome::Ok, 2, 1.0},
    {"00012", Outcome::Ok, 5, 12.0},
    {"1.5e3x", Outcome::Ok, 5, 1500.0},
    {"1e", Outcome::Ok, 1, 1.0},                                            // an exponent needs a digit
    {"1e+", Outcome::Ok, 1, 1.0},                                           // or it is not part of the number
    {"0x10", Outcome::Ok, 1, 0.0},                                          // no hexadecimal
    {"4e-320", Outcome::Ok, 6, 3.99995546873073e-320},                      // subnormal, kept
    {"2.4703282292062328e-324", Outcome::Ok, 23, 4.9406564584124654e-324},  // just over half the least: rounds up
    {"2.4703282292062327e-324", Outcome::OutOfRange, 23, -7},               // just under: zero from non-zero digits
    {"0e999999", Outcome::Ok, 8, 0.0},  // zero digits are zero whatever the exponent
    {"1e400", Outcome::OutOfRange, 5, -7},
    {"-1e-400", Outcome::OutOfRange, 7, -7},
    {"1.7976931348623157e308", Outcome::Ok, 22, DBL_MAX},
    {"12345678901234567890123456789012345678901234567890e-30", Outcome::Ok, 54, 12345678901234567890.0},
    {"inf", Outcome::Ok, 3, kInf},
    {"infin", Outcome::Ok, 3, kInf},
    {"-Infinity", Outcome::Ok, 9, -kInf},
    {"nan(12)", Outcome::Ok, 7, kNan},
    {"nan(", Outcome::Ok, 3, kNan},
    {"-nan", Outcome::Ok, 4, -kNan},
    {"", Outcome::NoNumber, 0, -7},
    {"+1", Outcome::NoNumber, 0, -7},
    {" 1", Outcome::NoNumber, 0, -7},
    {".", Outcome::NoNumber, 0, -7},
    {"-e5", Outcome::NoNumber, 0, -7},
};

const std::vector<Read<float>> kFloatReads = {
    {"0.1", Outcome::Ok, 3, 0.1f},
    {"1e-40", Outcome::Ok, 5, 9.99994610e-41f},  // subnormal float
    {"1e-46", Outcome::OutOfRange, 5, -7},
    {"1e39", Outcome::OutOfRange, 4, -7},
    {"3.4028235e38", Outcome::Ok, 12, FLT_MAX},
    {"3.40282357e38", Outcome::OutOfRange, 13, -7},  // past FLT_MAX and half its last place
    // Rounded straight to a float, not through a double: the double nearest this text is the
    // midpoint of two floats, and rounding that again would go the other way.
    {"1.00000005960464477550", Outcome::Ok, 22, 1.00000012f},
};

TEST(NumberText, ReadsTheSameOnEveryBuild) {
    expectReads<double>(
        kDoubleReads, [](auto&&... a) { return readRealText(a...); }, "quick");
    expectReads<double>(
        kDoubleReads, [](auto&&... a) { return portable::readRealText(a...); }, "portable");
    expectReads<float>(
        kFloatReads, [](auto&&... a) { return readRealText(a...); }, "quick");
    expectReads<float>(
        kFloatReads, [](auto&&... a) { return portable::readRealText(a...); }, "portable");
}

std::string shortest(double v, bool usePortable) {
    char buf[64];
    const std::to_chars_result r =
        usePortable ? portable::writeShortest(buf, buf + sizeof buf, v) : writeShortest(buf, buf + sizeof buf, v);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : "(too large)";
}

std::string fixed(double v, int decimals, bool usePortable) {
    char buf[400];
    const std::to_chars_result r = usePortable ? portable::writeFixed(buf, buf + sizeof buf, v, decimals)
                                               : writeFixed(buf, buf + sizeof buf, v, decimals);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : "(too large)";
}

TEST(NumberText, WritesTheSameOnEveryBuild) {
    struct Shortest {
        double value;
        const char* text;
    };
    const std::vector<Shortest> shortestCases = {
        {0.1, "0.1"},
        {-0.0, "-0"},
        {12345, "12345"},
        {1e5, "1e+05"},  // shorter than 100000
        {1e-4, "1e-04"},
        {0.001234, "0.001234"},
        {5e-324, "5e-324"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {1e23, "1e+23"},
        {9007199254740993.0, "9007199254740992"},
        // As long in both forms: the fixed one, with the value's exact digits rather than zeros.
        {1.2345678901234567e21, "1234567890123456774144"},
        // 2^-1017: its 16 rounded digits fall outside the values that read back (the gap below a
        // power of two is half the one above), but the next 16 digits up fall inside.
        {std::ldexp(1.0, -1017), "7.120236347223045e-307"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {kNan, "nan"},
    };
    struct Fixed {
        double value;
        int decimals;
        const char* text;
    };
    const std::vector<Fixed> fixedCases = {
        {1e10 + 0.5, 6, "10000000000.500000"},
        {-1.25e15, 6, "-1250000000000000.000000"},
        {0.125, 2, "0.12"},  // the exact half rounds to even
        {0.375, 2, "0.38"},
        {2.5, 0, "2"},
        {-0.0, 3, "-0.000"},
        {1e22, 0, "10000000000000000000000"},
    };
    for (bool usePortable : {false, true}) {
        for (const Shortest& c : shortestCases) EXPECT_EQ(shortest(c.value, usePortable), c.text) << usePortable;
        for (const Fixed& c : fixedCases) EXPECT_EQ(fixed(c.value, c.decimals, usePortable), c.text) << usePortable;
        char small[4];
        EXPECT_EQ(
            (usePortable ? portable::writeShortest(small, small + 4, 0.125) : writeShortest(small, small + 4, 0.125))
                .ec,
            std::errc::value_too_large);
    }
}

// Where the standard library converts floating-point numbers itself, the portable path must
// give its very results, over numbers of every size and the awkward ones near powers of two.
// Only where the standard library has a floating-point <charconv> to compare with.
#if ENGINE_HAS_FLOAT_CHARCONV
TEST(NumberText, PortablePathEqualsTheStandardLibrary) {
    std::mt19937_64 random(17);
    std::vector<double> values;
    for (int e = -1074; e <= 1023; e += 3) {
        const double p = std::ldexp(1.0, e);
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, kInf)});
    }
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        const double mantissa = static_cast<double>(random() >> 11);
        const int exponent = static_cast<int>(random() % 140) - 70;
        values.insert(values.end(),
                      {any, std::ldexp(mantissa, exponent), static_cast<float>(std::ldexp(mantissa, exponent))});
    }
    int differ = 0;
    for (double v : values) {
        if (shortest(v, false) != shortest(v, true))
            ++differ, ADD_FAILURE() << shortest(v, false) << " " << shortest(v, true);
        if (std::fabs(v) < 1e30 && fixed(v, 6, false) != fixed(v, 6, true))
            ++differ, ADD_FAILURE() << fixed(v, 6, false);
        char text[40];
        const int precision = static_cast<int>(random() % 19);
        const int size = std::snprintf(text, sizeof text, "%.*e", precision, v);
        double d1 = -7, d2 = -7;
        float f1 = -7, f2 = -7;
        const auto rd1 = readRealText(text, text + size, d1), rd2 = portable::readRealText(text, text + size, d2);
        const auto rf1 = readRealText(text, text + size, f1), rf2 = portable::readRealText(text, text + size, f2);
        const bool same = rd1.ptr == rd2.ptr && rd1.ec == rd2.ec && rf1.ptr == rf2.ptr && rf1.ec == rf2.ec &&
                          (std::memcmp(&d1, &d2, sizeof d1) == 0 || std::isnan(d1)) &&
                          (std::memcmp(&f1, &f2, sizeof f1) == 0 || std::isnan(f1));
        if (!same) ++differ, ADD_FAILURE() << "reading '" << text << "'";
        if (differ > 10) break;
    }
}
#endif

}  // namespace
