#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// Text forms of the controller's time windows, day sets and bit mask, as the installer types them
// into the settings pages, the card grid and the choosers.
namespace vesk {

// Day set: bit 0 = Monday .. bit 6 = Sunday.
inline constexpr uint8_t kAllDays = 0x7F;
// A card without a time restriction keeps this value in "Od"/"Do".
inline constexpr uint16_t kNoTime = 65534;
inline constexpr uint16_t kMidnight = 24 * 60;
inline constexpr uint16_t kGroupTimeShownMax = 99 * 60; // 5940 shows "99:00"

// The digits 1..7 of the set days in ascending order; the empty set gives an empty text.
QString dayText(uint8_t days);
// Card grid: every character a digit 1..7 or a blank; anything else is invalid.
std::optional<uint8_t> parseCardDays(QStringView text);
// Open period and day chooser: a day is set when its digit occurs anywhere in the text.
uint8_t parseDaysAnywhere(QStringView text);

// "H:MM"; 1440 and above show "24:00". A card's "no time" shows "-" so that it survives a
// round trip through the grid instead of turning into 24:00.
QString cardTimeText(uint16_t minutes);
// Open period: "H:MM", 1440 and above show "24:00".
QString dayTimeText(uint16_t minutes);
// Group markers, starts and ends: "H:MM" up to 99 hours; above 5940 shows "99:00".
QString groupTimeText(uint16_t minutes);

// Card "Od"/"Do": empty or "-" is kNoTime; else hours 0..24, minutes 0..59, capped at 1440.
std::optional<uint16_t> parseCardTime(QStringView text);
// Open period "OD"/"DO": hours 0..24, minutes 0..59, stored as hours * 60 + minutes.
std::optional<uint16_t> parseOpenPeriodTime(QStringView text);
// Group marker: hours 0..99, minutes 0..60.
std::optional<uint16_t> parseGroupMarker(QStringView text);
// Group start and end: hours 0..60, minutes 0..60.
std::optional<uint16_t> parseGroupTime(QStringView text);

// Mask: two upper-case hex digits.
QString maskText(uint8_t mask);
// One or two hex digits in either case, blanks around them allowed.
std::optional<uint8_t> parseMask(QStringView text);
// The mask editor reads text that does not parse as 0.
inline uint8_t maskOrZero(QStringView text) {
    return parseMask(text).value_or(0);
}

} // namespace vesk
