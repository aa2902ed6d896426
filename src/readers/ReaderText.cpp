/*
 * Turns bus messages and byte lists into the text that the reader windows show.
 */
#include "readers/ReaderText.h"

#include <QStringList>

#include <algorithm>

namespace vesk {

QString MessageToText(std::span<const uint8_t> message) {
    if (message.size() < 4)
        return {};
    // Byte 3 gives the message length, clamped to the buffer so the loop stays inside it. For
    // example, byte 3 = 9 in a 16-byte buffer gives 18 hex digits.
    const size_t n = std::min<size_t>(message[3], message.size());
    if (n <= 5)
        return {};
    QString out;
    for (size_t i = 0; i < n; ++i)
        out += QStringLiteral("%1").arg(message[i], 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

QString SignedListText(std::span<const int8_t> values) {
    QStringList parts;
    for (int8_t v : values)
        parts << QString::number(v);
    return parts.join(u',');
}

QString UnsignedListText(std::span<const uint8_t> values) {
    QStringList parts;
    for (uint8_t v : values)
        parts << QString::number(v);
    return parts.join(u',');
}

} // namespace vesk
