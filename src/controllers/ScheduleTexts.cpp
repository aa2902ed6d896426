/*
 * Converts between the controller's minute counts, day bit sets and mask bytes and the text typed
 * into the pages. Every parser returns nullopt on bad input, and the time parsers all go through
 * splitTime and parseTimeInRange with different upper limits. Text output caps values so they read
 * back within range, and a card's kNoTime is shown as "-".
 */
#include "controllers/ScheduleTexts.h"

namespace vesk {

namespace {

// Hours and minutes as typed: ASCII digits on both sides of one colon, blanks around the whole
// text allowed. Four digits per side are more than any accepted range needs and keep the
// arithmetic far from overflow.
struct HoursMinutes {
    int hours;
    int minutes;
};

std::optional<int> parseDigits(QStringView digits) {
    // At most 4 digits, so value stays at 9999 or below.
    if (digits.isEmpty() || digits.size() > 4)
        return std::nullopt;
    int value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<HoursMinutes> splitTime(QStringView text) {
    text = text.trimmed();
    // Only the first colon splits the text: in "12:30:00" the minutes side is "30:00", which fails
    // parseDigits.
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const auto hours = parseDigits(text.left(colon));
    const auto minutes = parseDigits(text.mid(colon + 1));
    if (!hours || !minutes)
        return std::nullopt;
    return HoursMinutes{*hours, *minutes};
}

std::optional<uint16_t> parseTimeInRange(QStringView text, int maxHours, int maxMinutes) {
    const auto t = splitTime(text);
    if (!t || t->hours > maxHours || t->minutes > maxMinutes)
        return std::nullopt;
    // With the limits used here, the largest result is 99 * 60 + 60 = 6000, so it fits in
    // uint16_t. "24:59" passes as 1499 before parseCardTime caps it.
    return static_cast<uint16_t>(t->hours * 60 + t->minutes);
}

QString hoursMinutesText(int minutes) {
    // For example, 1440 gives "24:00" and 65 gives "1:05".
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString dayText(uint8_t days) {
    QString text;
    for (int day = 0; day < 7; ++day) {
        // For example, days 0x05 gives "13".
        if (days & (1u << day))
            text += QChar(u'1' + day);
    }
    return text;
}

std::optional<uint8_t> parseCardDays(QStringView text) {
    // Empty or blank-only text gives 0, not nullopt. Repeated digits just set the same bit again.
    uint8_t days = 0;
    for (QChar c : text) {
        if (c == u' ')
            continue;
        if (c < u'1' || c > u'7')
            return std::nullopt;
        days |= static_cast<uint8_t>(1u << (c.unicode() - u'1'));
    }
    return days;
}

uint8_t parseDaysAnywhere(QStringView text) {
    uint8_t days = 0;
    for (QChar c : text) {
        // Any other character is skipped, so "Po 1, 3" sets Monday and Wednesday.
        if (c >= u'1' && c <= u'7')
            days |= static_cast<uint8_t>(1u << (c.unicode() - u'1'));
    }
    return days;
}

QString cardTimeText(uint16_t minutes) {
    // Without this check, 65534 would fall through to dayTimeText and show "24:00".
    if (minutes == kNoTime)
        return QStringLiteral("-");
    return dayTimeText(minutes);
}

QString dayTimeText(uint16_t minutes) {
    return hoursMinutesText(minutes >= kMidnight ? kMidnight : minutes);
}

QString groupTimeText(uint16_t minutes) {
    return hoursMinutesText(minutes > kGroupTimeShownMax ? kGroupTimeShownMax : minutes);
}

std::optional<uint16_t> parseCardTime(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == u"-")
        return kNoTime;
    const auto minutes = parseTimeInRange(trimmed, 24, 59);
    if (!minutes)
        return std::nullopt;
    // "24:30" parses as 1470 and is stored as 1440.
    return *minutes > kMidnight ? kMidnight : *minutes;
}

std::optional<uint16_t> parseOpenPeriodTime(QStringView text) {
    return parseTimeInRange(text, 24, 59);
}

std::optional<uint16_t> parseGroupMarker(QStringView text) {
    return parseTimeInRange(text, 99, 60);
}

std::optional<uint16_t> parseGroupTime(QStringView text) {
    return parseTimeInRange(text, 60, 60);
}

QString maskText(uint8_t mask) {
    return QStringLiteral("%1").arg(mask, 2, 16, QLatin1Char('0')).toUpper();
}

std::optional<uint8_t> parseMask(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    // Two hex digits are 255 at most, so the cast keeps the value. For example, "1f" gives 31.
    return static_cast<uint8_t>(value);
}

} // namespace vesk
