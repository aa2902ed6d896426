/*
 * Checks the text forms of schedule fields and the parsers that read them back. Day sets are bit
 * masks, with bit 0 for day 1 through bit 6 for day 7; times are minutes since midnight; access
 * masks are two hex digits. Each formatter is paired with a parser, and the round-trip checks
 * require text written by one to read back through the other. The parsers differ in strictness:
 * card fields accept only exact forms, while the open-period day parser picks day digits out of
 * any text. Each time parser enforces its own hour and minute ranges, so using the wrong one
 * changes what a field accepts.
 */
#include "controllers/ScheduleTexts.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(DayTexts, TextFormListsSetDaysInAscendingOrder) {
    const struct {
        uint8_t days;
        const char* text;
    } cases[] = {
        {0x00, ""},    {0x01, "1"},           {0x40, "7"},
        {0x15, "135"}, {kAllDays, "1234567"}, {0xFF, "1234567"}, // bit 7 is no day
    };
    // For 0x15, bits 0, 2 and 4 are set, giving days 1, 3 and 5. Reading the text back drops bit
    // 7, so 0xFF returns kAllDays.
    for (const auto& c : cases) {
        EXPECT_EQ(dayText(c.days), QString::fromLatin1(c.text)) << int(c.days);
        EXPECT_EQ(parseCardDays(dayText(c.days)), c.days & kAllDays) << int(c.days);
    }
}

TEST(DayTexts, CardDaysAcceptDigitsAndBlanksOnly) {
    const struct {
        const char* text;
        std::optional<uint8_t> days;
    } cases[] = {
        {"", 0},   {"1 3 5", 0x15}, {"  ", 0},   {"7", 0x40}, {"531", 0x15}, {"1133", 0x05},
        {"0", {}}, {"8", {}},       {"1,3", {}}, {"1-5", {}}, {"12a", {}},   {"1\t3", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCardDays(QString::fromLatin1(c.text)), c.days) << c.text;
    // Only ASCII digits count as days.
    EXPECT_EQ(parseCardDays(QStringLiteral("1٣")), std::nullopt) << "non-ASCII digit";
}

// Every character other than a digit 1..7 is skipped, including 0, 8 and 9. Labelled text like "Po
// 1, St 3, Pa 5" therefore still yields days 1, 3 and 5, and this parser never refuses.
TEST(DayTexts, OpenPeriodDaysTakeDigitsFoundAnywhere) {
    const struct {
        const char* text;
        uint8_t days;
    } cases[] = {
        {"135", 0x15}, {"Po 1, St 3, Pa 5", 0x15}, {"0 8 9", 0}, {"", 0}, {"77", 0x40}, {"1234567", kAllDays},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDaysAnywhere(QString::fromLatin1(c.text)), c.days) << c.text;
}

// Card text caps at 24:00 and shows kNoTime as "-". Day text also caps at 24:00 but shows kNoTime
// as that cap. Group text caps at 99:00, which is 5940 minutes, and keeps minutes below the cap,
// so 1441 shows as 24:01.
TEST(TimeTexts, ShownAsHoursColonTwoDigitMinutes) {
    const struct {
        uint16_t minutes;
        const char* card;
        const char* day;
        const char* group;
    } cases[] = {
        {0, "0:00", "0:00", "0:00"},        {5, "0:05", "0:05", "0:05"},
        {510, "8:30", "8:30", "8:30"},      {1439, "23:59", "23:59", "23:59"},
        {1440, "24:00", "24:00", "24:00"},  {1441, "24:00", "24:00", "24:01"},
        {1500, "24:00", "24:00", "25:00"},  {5940, "24:00", "24:00", "99:00"},
        {5941, "24:00", "24:00", "99:00"},  {kNoTime, "-", "24:00", "99:00"},
        {65535, "24:00", "24:00", "99:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cardTimeText(c.minutes), QString::fromLatin1(c.card)) << c.minutes;
        EXPECT_EQ(dayTimeText(c.minutes), QString::fromLatin1(c.day)) << c.minutes;
        EXPECT_EQ(groupTimeText(c.minutes), QString::fromLatin1(c.group)) << c.minutes;
    }
}

// Empty text and "-" both mean kNoTime. Hours may have a leading zero and minutes a single digit,
// so "8:3" is 8 * 60 + 3 = 483. Times from 24:00 to 24:59 clamp to 1440; larger hours, minutes
// above 59 and anything without exactly one colon between two numbers are refused.
TEST(TimeTexts, CardTimes) {
    const struct {
        const char* text;
        std::optional<uint16_t> minutes;
    } cases[] = {
        {"", kNoTime},   {"-", kNoTime},  {" - ", kNoTime}, {"0:00", 0},     {"8:30", 510},
        {"08:30", 510},  {" 8:30 ", 510}, {"8:3", 483},     {"23:59", 1439}, {"24:00", 1440},
        {"24:30", 1440}, {"24:59", 1440}, {"25:00", {}},    {"8:60", {}},    {"830", {}},
        {"8.30", {}},    {"-1:00", {}},   {"8:", {}},       {":30", {}},     {"8:30:00", {}},
        {"a:bc", {}},    {"--", {}},      {"99999:00", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCardTime(QString::fromLatin1(c.text)), c.minutes) << c.text;
}

// kNoTime must come back as itself through "-", not as the 1440 cap.
TEST(TimeTexts, CardNoTimeSurvivesRoundTrip) {
    for (uint16_t minutes : {uint16_t{0}, uint16_t{510}, uint16_t{1440}, kNoTime})
        EXPECT_EQ(parseCardTime(cardTimeText(minutes)), minutes) << minutes;
}

// The same text can mean different things per field. "10:60" is 660 for markers and group times
// but is refused as an opening time, and "24:59" passes unclamped as 1499 here, unlike a card
// time.
TEST(TimeTexts, SettingsRangesDifferPerField) {
    const struct {
        const char* text;
        std::optional<uint16_t> open;   // hours 0..24, minutes 0..59
        std::optional<uint16_t> marker; // hours 0..99, minutes 0..60
        std::optional<uint16_t> group;  // hours 0..60, minutes 0..60
    } cases[] = {
        {"8:30", 510, 510, 510},   {"16:00", 960, 960, 960}, {"24:59", 1499, 1499, 1499},
        {"25:00", {}, 1500, 1500}, {"10:60", {}, 660, 660},  {"60:60", {}, 3660, 3660},
        {"61:00", {}, 3660, {}},   {"99:60", {}, 6000, {}},  {"100:00", {}, {}, {}},
        {"8:61", {}, {}, {}},      {"", {}, {}, {}},         {"-", {}, {}, {}},
    };
    // Marker hours go up to 99, so "99:60" is 99 * 60 + 60 = 6000. "61:00" and "60:60" both give
    // 3660, and only the group parser refuses the first.
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(parseOpenPeriodTime(text), c.open) << c.text;
        EXPECT_EQ(parseGroupMarker(text), c.marker) << c.text;
        EXPECT_EQ(parseGroupTime(text), c.group) << c.text;
    }
}

// Masks print as exactly two upper-case hex digits, with a leading zero below 0x10.
TEST(MaskTexts, TwoUpperCaseHexDigits) {
    const struct {
        uint8_t mask;
        const char* text;
    } cases[] = {{0x00, "00"}, {0x0A, "0A"}, {0xF0, "F0"}, {0xFF, "FF"}};
    for (const auto& c : cases) {
        EXPECT_EQ(maskText(c.mask), QString::fromLatin1(c.text));
        EXPECT_EQ(parseMask(maskText(c.mask)), c.mask);
    }
}

// The parser accepts either letter case, one or two digits and surrounding blanks. A third digit,
// a "$" or "0x" prefix, a sign or inner blanks are refused, and maskOrZero turns any refusal into
// 0.
TEST(MaskTexts, Parsing) {
    const struct {
        const char* text;
        std::optional<uint8_t> mask;
    } cases[] = {
        {"F0", 0xF0}, {"f0", 0xF0}, {"7", 0x07}, {" 1a ", 0x1A}, {"", {}},    {"100", {}},
        {"G1", {}},   {"$F", {}},   {"0x", {}},  {"-1", {}},     {"F 0", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseMask(QString::fromLatin1(c.text)), c.mask) << c.text;
        EXPECT_EQ(maskOrZero(QString::fromLatin1(c.text)), c.mask.value_or(0)) << c.text;
    }
}

} // namespace
} // namespace vesk
