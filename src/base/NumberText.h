#pragma once

#include <QStringView>

#include <cstdint>
#include <limits>
#include <optional>

namespace vesk {

// The one syntax of numbers that people type into veskctl and keep in settings files: an optional
// sign, then decimal digits, or hexadecimal digits after "0x", "0X" or "$". A leading zero is no
// octal ("010" is ten). Blanks around the number are ignored, none inside it. Nothing when the text
// is not such a number or lies outside min..max.
std::optional<int64_t> parseNumber(QStringView text, int64_t min = std::numeric_limits<int64_t>::min(),
                                   int64_t max = std::numeric_limits<int64_t>::max());

// The same for a number that must fit an int (every argument of the tool does).
std::optional<int> parseInt(QStringView text, int min = std::numeric_limits<int>::min(),
                            int max = std::numeric_limits<int>::max());

} // namespace vesk
