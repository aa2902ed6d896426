/*
 * Builds Intel HEX text for firmware tests. HexRecord lays out the count, the big-endian address,
 * the type and the data, then appends a checksum and writes each byte as two upper-case hex
 * digits. The helpers build data (type 0), extended linear (type 4) and extended segment (type 2)
 * records and the end record, and Ramp gives counting data bytes.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace vesk::test {

// One Intel HEX record line with its checksum: ":LLAAAATT<data>CC".
inline QByteArray HexRecord(uint8_t type, uint16_t address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                               static_cast<uint8_t>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    // The checksum is the negated byte sum, so all bytes of a record, checksum included, add to 0
    // mod 256. For example, HexRecord(0, 0x0100, {0x01}) sums 1+1+0+0+1 = 3 and appends 0xFD.
    bytes.push_back(static_cast<uint8_t>(-sum));
    QByteArray line = ":";
    for (uint8_t b : bytes)
        line += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
    return line + "\r\n";
}

inline QByteArray HexData(uint16_t address, const std::vector<uint8_t>& data) {
    return HexRecord(0, address, data);
}
inline QByteArray HexLinear(uint16_t upper) {
    return HexRecord(4, 0, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)});
}
inline QByteArray HexSegment(uint16_t segment) {
    return HexRecord(2, 0, {static_cast<uint8_t>(segment >> 8), static_cast<uint8_t>(segment)});
}
inline QByteArray HexEnd() {
    return ":00000001FF\r\n";
}

// count bytes from `first` upwards: a recognisable pattern.
inline std::vector<uint8_t> Ramp(size_t count, uint8_t first = 0) {
    std::vector<uint8_t> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = static_cast<uint8_t>(first + i);
    return v;
}

} // namespace vesk::test
