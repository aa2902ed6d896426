/*
 * Looks up peers in the simulated radio range by address, and converts 48-bit Bluetooth addresses
 * to and from their colon-separated hexadecimal text.
 */
#include "sim/BluetoothAir.h"

#include <QStringList>

namespace vesk::sim {

const BluetoothPeer* BluetoothAir::find(uint64_t address) const {
    for (const BluetoothPeer& p : peers)
        if (p.address == address)
            return &p;
    return nullptr;
}

std::optional<uint64_t> parseBluetoothAddress(const QString& text) {
    // Each field needs one or two hex digits: "00:1A:7D:DA:71:13" gives 0x001A7DDA7113, while
    // "001" is refused.
    const QStringList fields = text.trimmed().split(u':');
    if (fields.size() != 6)
        return std::nullopt;
    uint64_t address = 0;
    for (const QString& f : fields) {
        bool ok = false;
        const uint v = f.toUInt(&ok, 16);
        if (!ok || f.size() > 2 || v > 255)
            return std::nullopt;
        address = address << 8 | v;
    }
    return address;
}

QString bluetoothAddressText(uint64_t address) {
    QStringList fields;
    for (int shift = 40; shift >= 0; shift -= 8)
        fields << QStringLiteral("%1").arg((address >> shift) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return fields.join(u':');
}

} // namespace vesk::sim
