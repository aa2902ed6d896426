/*
 * Tests the helpers that parse and format range-limited numbers, scale decimals to fixed-point
 * integers and classify a parsed value against its limits. Each test runs a table of cases through
 * one helper and compares the result with an expected optional, string or state. The input is
 * streamed into every failure message, so a failing row can be identified.
 */
#include "base/RangeValue.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

#include <limits>

namespace vesk {
namespace {

// These rows fix the parseRangeInt rules. Blanks anywhere are dropped, so " -1 2 " gives -12. A
// sign is accepted only in decimal. Values outside int32 give nullopt. In hex mode up to 32 bits
// are read as a pattern, so "FFFFFFFF" is -1 and "100000000" fails. Leading zeros don't count
// against that width, as "0000000001" shows.
TEST(RangeValue, IntegerText) {
    struct Case {
        const char* text;
        bool hex;
        std::optional<int32_t> expected;
    } cases[] = {
        {"300", false, 300},
        {" -1 2 ", false, -12},
        {"+7", false, 7},
        {"2147483647", false, 2147483647},
        {"-2147483648", false, std::numeric_limits<int32_t>::min()},
        {"2147483648", false, std::nullopt},
        {"99999999999999999999", false, std::nullopt},
        {"", false, std::nullopt},
        {"   ", false, std::nullopt},
        {"-", false, std::nullopt},
        {"1F", false, std::nullopt},
        {"$1F", false, std::nullopt},
        {"1.5", false, std::nullopt},
        {"1 F", true, 31},
        {"ff", true, 255},
        {"FFFFFFFF", true, -1},
        {"0000000001", true, 1},
        {"100000000", true, std::nullopt},
        {"-1F", true, std::nullopt},
        {"$1F", true, std::nullopt},
        {"G", true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseRangeInt(QString::fromUtf8(c.text), c.hex), c.expected) << c.text << " hex=" << c.hex;
}

// digits is a minimum width that never truncates, so 4096 in hex with 2 digits prints "1000". In
// hex, -1 prints as "FFFFFFFF".
TEST(RangeValue, IntegerFormatRoundTrips) {
    struct Case {
        int32_t value;
        bool hex;
        int digits;
        const char* expected;
    } cases[] = {
        {300, false, 2, "300"}, {-5, false, 2, "-5"},    {10, true, 2, "0A"},
        {31, true, 4, "001F"},  {4096, true, 2, "1000"}, {-1, true, 2, "FFFFFFFF"},
    };
    for (const auto& c : cases) {
        const QString text = formatRangeInt(c.value, c.hex, c.digits);
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
        // Parsing the formatted text must give back the original value, so both helpers have to
        // agree on case, padding and how negative hex values are written.
        EXPECT_EQ(parseRangeInt(text, c.hex), c.value) << c.expected;
    }
}

// Only a dot is a decimal point, and a comma makes the text invalid. Blanks are dropped as in the
// integer parser. An exponent needs digits after "e". inf, nan, hex notation and values beyond
// double range ("1e999") are rejected.
TEST(RangeValue, FloatTextUsesPointOnly) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"2.5", 2.5},
        {"2,5", std::nullopt},
        {" 1 000.25", 1000.25},
        {"-0.1", -0.1},
        {"+3", 3.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e2", 100.0},
        {"1e", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseRangeFloat(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// formatFixed prints exactly the given number of decimals, and a negative value that rounds to
// zero loses its sign: -0.01 prints as "0.0".
TEST(RangeValue, FixedNotationAndScaling) {
    EXPECT_EQ(formatFixed(2.5, 1), QStringLiteral("2.5"));
    EXPECT_EQ(formatFixed(3, 2), QStringLiteral("3.00"));
    EXPECT_EQ(formatFixed(6553.5, 0), QStringLiteral("6554"));
    EXPECT_EQ(formatFixed(-0.01, 1), QStringLiteral("0.0"));
    EXPECT_EQ(formatFixed(-1.25, 1), QStringLiteral("-1.3")); // halves away from zero, as written

    // scaledInt multiplies by ten to the power decimals and rounds, with halves going to the even
    // integer. So 2.5 gives 2, 3.5 gives 4, -2.5 gives -2 and 0.25 at one decimal gives 2. This
    // differs from formatFixed. Results outside int32 clamp to its limits.
    struct Case {
        double value;
        int decimals;
        int32_t expected;
    } cases[] = {
        {0.25, 1, 2},
        {0.35, 1, 4},
        {2.5, 1, 25},
        {2.5, 0, 2},
        {3.5, 0, 4},
        {-2.5, 0, -2},
        {25.5, 1, 255},
        {1.23, 2, 123},
        {1e12, 1, std::numeric_limits<int32_t>::max()},
        {-1e12, 1, std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaledInt(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
    // unscaled divides by ten to the power decimals, so 255 at one decimal is 25.5.
    EXPECT_DOUBLE_EQ(unscaled(255, 1), 25.5);
    EXPECT_DOUBLE_EQ(unscaled(5, 0), 5.0);
}

// A failed parse (nullopt) is Invalid. Both limits are inclusive, so 255 in 0..255 and 0.1 in
// 0.1..25.5 are Normal. Anything below or above is OutOfRange.
TEST(RangeValue, StateFollowsParseAndRange) {
    EXPECT_EQ(rangeState<int32_t>(std::nullopt, 0, 255), RangeState::Invalid);
    EXPECT_EQ(rangeState<int32_t>(300, 0, 255), RangeState::OutOfRange);
    EXPECT_EQ(rangeState<int32_t>(-1, 0, 255), RangeState::OutOfRange);
    EXPECT_EQ(rangeState<int32_t>(255, 0, 255), RangeState::Normal);
    EXPECT_EQ(rangeState<double>(0.05, 0.1, 25.5), RangeState::OutOfRange);
    EXPECT_EQ(rangeState<double>(0.1, 0.1, 25.5), RangeState::Normal);
}

} // namespace
} // namespace vesk
