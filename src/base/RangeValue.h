#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace vesk {

// Text rules of the range edits, kept apart from the widgets so that windows, files and tests
// agree on them.

// Background state of a range edit: the colour it shows follows from this.
enum class RangeState { Normal, OutOfRange, Invalid };

// The text without blanks: installers group digits ("1 000", "1F 00") and expect that to work.
QString withoutSpaces(QStringView text);

// Integer text of TRangeEdit. Decimal: optional sign and digits, within int32. Hexadecimal: hex
// digits only (the edit supplies the prefix itself), at most 32 significant bits; values from
// 0x80000000 up wrap to negative numbers so that what the edit writes for a negative value reads
// back unchanged. Spaces are ignored.
std::optional<int32_t> parseRangeInt(QStringView text, bool hex);
// Decimal, or upper-case hexadecimal padded with zeros to at least hexDigits digits (negative
// numbers as their 32-bit two's complement).
QString formatRangeInt(int32_t value, bool hex, int hexDigits);

// Fixed-point text of TFloatRangeEdit: "." is the only decimal separator, whatever the locale;
// optional sign and exponent; spaces are ignored. Infinity and NaN never parse.
std::optional<double> parseRangeFloat(QStringView text);
// Fixed notation with the given digits after the "." (none for 0 or less).
QString formatFixed(double value, int decimals);
// value × 10^decimals rounded to the nearest integer, a half to the even neighbour; saturates at
// the int32 limits.
int32_t scaledInt(double value, int decimals);
// v / 10^decimals.
double unscaled(int32_t value, int decimals);

template <typename T> RangeState rangeState(const std::optional<T>& value, T minimum, T maximum) {
    if (!value)
        return RangeState::Invalid;
    return (*value < minimum || *value > maximum) ? RangeState::OutOfRange : RangeState::Normal;
}

} // namespace vesk
