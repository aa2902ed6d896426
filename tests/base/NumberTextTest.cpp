/*
 * Tests parseNumber's one syntax for whole numbers: an optional sign, blanks around, decimal
 * without octal, and hexadecimal after 0x or $, all within int64_t; anything else gives nullopt.
 */
#include "base/NumberText.h"

#include <QString>

#include <gtest/gtest.h>

#include <limits>

namespace vesk {
namespace {

// Only ASCII digits count, a sign goes before the $ and not after it, and hexadecimal digits
// without a prefix are rejected.
TEST(NumberText, OneSyntax) {
    const struct {
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {
        {"10", 10},
        {"010", 10}, // no octal
        {"08", 8},
        {"-5", -5},
        {"+5", 5},
        {" 7 ", 7},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$ff", 255},
        {"-$10", -16},
        {"0x0", 0},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"0x7FFFFFFFFFFFFFFF", std::numeric_limits<int64_t>::max()},
        {"9223372036854775808", std::nullopt},
        {"0x10000000000000000", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"0x0x10", std::nullopt},
        {"$-5", std::nullopt},
        {"1 0", std::nullopt},
        {"12abc", std::nullopt},
        {"1F", std::nullopt}, // hexadecimal needs its prefix
        {"1e3", std::nullopt},
        {"1.0", std::nullopt},
        {"--1", std::nullopt},
        {"٣", std::nullopt}, // a digit of another script
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseNumber(QString::fromUtf8(c.text)), c.value);
    }
}

// With bounds, a value outside them gives nullopt; parseInt also rejects anything beyond int, so
// 0xFFFFFFFF fails while int's minimum is accepted.
TEST(NumberText, Ranges) {
    EXPECT_EQ(parseNumber(u"254", 1, 254), 254);
    EXPECT_EQ(parseNumber(u"255", 1, 254), std::nullopt);
    EXPECT_EQ(parseNumber(u"0", 1, 254), std::nullopt);
    EXPECT_EQ(parseInt(u"0xFFFFFFFF"), std::nullopt); // beyond int
    EXPECT_EQ(parseInt(u"-2147483648"), std::numeric_limits<int>::min());
    EXPECT_EQ(parseInt(u"$7F", 0, 127), 127);
}

} // namespace
} // namespace vesk
