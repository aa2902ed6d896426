/*
 * Converts between 48-bit Bluetooth addresses and their colon-separated hex text. Parsing accepts
 * either case and one-digit fields, while formatting always writes two upper-case digits, so
 * normalizing turns "0:1a:7d:da:71:13" into "00:1A:7D:DA:71:13".
 */
#include "link/BluetoothAddress.h"

#include <QStringList>

#include <cctype>

namespace vesk {

QString FormatBluetoothAddress(uint64_t address) {
    QString text;
    for (int i = 5; i >= 0; --i) {
        if (i != 5)
            text += QLatin1Char(':');
        // Index i counts bytes from the least significant one, so i = 5 gives the first field.
        text += QStringLiteral("%1").arg((address >> (8 * i)) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

std::optional<uint64_t> ParseBluetoothAddress(const QString& text) {
    const QStringList fields = text.split(QLatin1Char(':'));
    if (fields.size() != 6)
        return std::nullopt;
    uint64_t address = 0;
    for (const QString& field : fields) {
        if (field.isEmpty() || field.size() > 2)
            return std::nullopt;
        // Digits only: toUInt alone would also take a sign or blanks.
        for (QChar c : field)
            if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())))
                return std::nullopt;
        // Each field shifts the earlier ones up one byte, so six fields fill exactly 48 bits.
        address = (address << 8) | field.toUInt(nullptr, 16);
    }
    return address;
}

QString NormalizeBluetoothAddress(const QString& text) {
    const auto address = ParseBluetoothAddress(text);
    return address ? FormatBluetoothAddress(*address) : text;
}

bool IsControllerDeviceClass(int classOfDevice) {
    // Mask 0x1FFC keeps the major and minor class bits and drops the two format bits.
    return (classOfDevice & 0x1FFC) == 0x1F00;
}

} // namespace vesk
