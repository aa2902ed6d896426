/*
 * Turns the bytes written to and read from an adapter into trace text: hex with secret bytes shown
 * as "**", followed by a decoded line where the wire allows one. DescribeSent and DescribeReceived
 * choose a layout by Wire (from WireFor), peel off any configurator frame or reply header, and
 * pass the bus message to DescribeBusMessage. Masking starts from SecretRanges, which joins the
 * fixed login and super-mode ranges, the challenge, key and door blocks, and memory transfers that
 * overlap the address tables below. Ardel v1 frames are masked by opcode instead, and a v1 reply
 * by the request it answers.
 */
#include "link/TraceFormat.h"

#include "link/BusMessage.h"
#include "base/HexDigit.h"

#include <algorithm>
#include <vector>

namespace vesk::trace {

namespace {

// Sentinel for a masked byte, kept in int vectors so it can never equal a real byte value 0..255.
constexpr int kMaskedByte = -1;
constexpr uint8_t kV1SuperMode = 12;
constexpr uint8_t kV1ConfigRead = 19;
constexpr uint8_t kV1ConfigWrite = 20;
constexpr uint8_t kV1Unlock = 21;

// Half-open address range [first, end) inside a unit's memory.
struct Range {
    uint32_t first;
    uint32_t end;
};

// Where the units keep secrets, whatever their type: masking a few bytes too many of another type's
// image costs a trace little. EEPROM: the passwords of the version 1 controller (16..31), the reader
// interface (64..79), the RFID reader (80..95), the Bluetooth reader (56..71, its PIN 96..103) and
// the ZL9 (120..135). FLASH: the readers' code table (0..255) and the PN512's password (0x188..).
// 32-bit memory: the controllers' code table (0..255), and in the version 2 settings block at 256
// the password (block offset 20) and the Bluetooth PIN (block offset 70).
constexpr Range kEepromSecrets[] = {{16, 32}, {56, 104}, {120, 136}};
constexpr Range kFlashSecrets[] = {{0, 256}, {0x188, 0x198}};
constexpr Range kMemorySecrets[] = {{0, 256}, {256 + 20, 256 + 36}, {256 + 70, 256 + 79}};

// A memory transfer: its message type and code, where its address lies and where its data begins.
struct Transfer {
    uint8_t type;
    uint8_t code;
    bool address32;
    size_t dataAt;
    std::span<const Range> secrets;
};

// Each transfer is matched on message type (byte 0) and command (byte 5); the address is
// little-endian from byte 6, two bytes wide, or four when address32 is set, so data starts at 9 or
// 11.
const Transfer kTransfers[] = {
    {bus::kTypeRequest, bus::cmd::kEepromWrite, false, 9, kEepromSecrets},
    {bus::kTypeAnswer, bus::cmd::kEepromRead, false, 9, kEepromSecrets},
    {bus::kTypeRequest, bus::cmd::kFlashWrite, false, 9, kFlashSecrets},
    {bus::kTypeAnswer, bus::cmd::kFlashRead, false, 9, kFlashSecrets},
    {bus::kTypeRequest, bus::cmd::kMemoryWrite, true, 11, kMemorySecrets},
    {bus::kTypeAnswer, bus::cmd::kMemoryRead, true, 11, kMemorySecrets},
};

// The bytes of a memory transfer's data that lie in a secret area.
void addTransferSecrets(std::span<const uint8_t> message, std::vector<std::pair<size_t, size_t>>& out) {
    // Traced: an EEPROM read answer for address 10 with 20 data bytes is 30 bytes long, so dataEnd
    // is 29 and the data covers addresses 10..29. Against {16, 32} the overlap is 16..30, giving
    // message bytes [15, 29).
    for (const Transfer& t : kTransfers) {
        // Requiring size > dataAt guarantees dataEnd >= dataAt, so the subtraction below cannot
        // wrap; SecretRanges has already ensured at least 7 bytes.
        if (message[0] != t.type || message[5] != t.code || message.size() <= t.dataAt)
            continue;
        uint32_t address = message[6] | uint32_t{message[7]} << 8;
        if (t.address32)
            address |= uint32_t{message[8]} << 16 | uint32_t{message[9]} << 24;
        const size_t dataEnd = message.size() - 1; // the check byte follows the data
        for (const Range& r : t.secrets) {
            const uint64_t dataFirst = address;
            // Exclusive end address of the data, kept in 64 bits so that an address near 2^32 plus
            // the data length cannot overflow.
            const uint64_t dataLast = uint64_t{address} + (dataEnd - t.dataAt);
            const uint64_t from = std::max<uint64_t>(r.first, dataFirst);
            const uint64_t to = std::min<uint64_t>(r.end, dataLast);
            if (from < to)
                out.emplace_back(t.dataAt + static_cast<size_t>(from - dataFirst),
                                 t.dataAt + static_cast<size_t>(to - dataFirst));
        }
    }
}

// Space-separated uppercase hex pairs, with masked entries shown as "**"; for example {0x0A, -1,
// 0xFF} gives "0A ** FF".
QString hexList(const std::vector<int>& bytes) {
    QString out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += QLatin1Char(' ');
        out += bytes[i] == kMaskedByte
                   ? QStringLiteral("**")
                   : QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

std::vector<int> plain(std::span<const uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

// Clamps `to` to the vector's size, so a range reaching past the message is cut off rather than
// overrunning.
void maskFrom(std::vector<int>& bytes, size_t from, size_t to) {
    for (size_t i = from; i < to && i < bytes.size(); ++i)
        bytes[i] = kMaskedByte;
}

// The message's bytes with its secret ranges masked.
std::vector<int> maskedMessage(std::span<const uint8_t> message, Masking masking) {
    std::vector<int> out = plain(message);
    if (masking == Masking::Nothing)
        return out;
    for (const auto& [from, to] : SecretRanges(message))
        maskFrom(out, from, to);
    return out;
}

// The Ardel v1 protocol's frames that carry the maintenance key or the unit password: the super
// mode and unlock requests, and the configuration pieces at 16 and 24 either way.
bool v1ConfigPasswordPiece(std::span<const uint8_t> request) {
    return request.size() >= 2 && (request[0] == kV1ConfigRead || request[0] == kV1ConfigWrite) &&
           (request[1] == 16 || request[1] == 24);
}

// Super-mode and unlock frames are masked after the opcode. A configuration write of piece 16 or
// 24 keeps the opcode and the piece number and masks the rest. A configuration read request is
// left as it is, because only its reply carries the secret.
std::vector<int> maskedV1Sent(std::span<const uint8_t> bytes, Masking masking) {
    std::vector<int> shown = plain(bytes);
    if (masking == Masking::Nothing || bytes.empty())
        return shown;
    if (bytes[0] == kV1SuperMode || bytes[0] == kV1Unlock)
        maskFrom(shown, 1, shown.size());
    else if (bytes[0] == kV1ConfigWrite && v1ConfigPasswordPiece(bytes))
        maskFrom(shown, 2, shown.size());
    return shown;
}

// The reply keeps its first byte and is masked only when the request it answers was a
// configuration read of piece 16 or 24; with an empty request nothing is masked.
std::vector<int> maskedV1Received(std::span<const uint8_t> bytes, std::span<const uint8_t> request,
                                  Masking masking) {
    std::vector<int> shown = plain(bytes);
    if (masking == Masking::Secrets && !request.empty() && request[0] == kV1ConfigRead &&
        v1ConfigPasswordPiece(request))
        maskFrom(shown, 1, shown.size());
    return shown;
}

// "Message:" + hex: the masked text and the decoded message (empty when it is no such text).
QString describeText(std::span<const uint8_t> bytes, Masking masking) {
    size_t start = 0;
    // Leading CR and LF, left over from the previous line, are skipped so that the prefix test
    // starts at the text itself.
    while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n'))
        ++start;
    bytes = bytes.subspan(start);
    const bool hasPrefix =
        bytes.size() >= textframe::kPrefixLength &&
        std::equal(bytes.begin(), bytes.begin() + textframe::kPrefixLength, textframe::kPrefix);
    std::vector<uint8_t> message;
    size_t pos = 8;
    if (hasPrefix) {
        // Hex pairs are decoded from offset 8, just past "Message:", until a non-hex character
        // appears or fewer than two bytes remain; any remainder is counted in "(+N more)".
        for (; pos + 1 < bytes.size(); pos += 2) {
            const int h = HexDigitValue(bytes[pos]);
            const int l = HexDigitValue(bytes[pos + 1]);
            if (h < 0 || l < 0)
                break;
            message.push_back(static_cast<uint8_t>(h * 16 + l));
        }
    }
    // Anything without the prefix or without a single valid pair is shown as quoted text:
    // printable ASCII 32..126 as it is, every other byte as a lowercase \xNN escape.
    if (!hasPrefix || message.empty()) {
        QString text;
        for (uint8_t b : bytes)
            text += b >= 32 && b < 127 ? QString(QChar(b))
                                       : QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
        return QStringLiteral("text \"") + text + QStringLiteral("\"");
    }
    QString out =
        QStringLiteral("Message:") + hexList(maskedMessage(message, masking)).remove(QLatin1Char(' '));
    if (pos < bytes.size())
        out += QStringLiteral(" (+%1 more)").arg(bytes.size() - pos);
    if (message.size() >= 4)
        out += QStringLiteral("\n    bus ") + DescribeBusMessage(message, masking);
    return out;
}

} // namespace

// The text mode and the Bluetooth adapter take precedence over the adapter kind; any kind not
// named here falls back to configurator framing.
Wire WireFor(int adapterKind, LinkMode mode) {
    if (mode == LinkMode::Text || adapterKind == AdapterBluetooth)
        return Wire::Text;
    if (adapterKind == AdapterArdelV1Usb)
        return Wire::ArdelV1;
    if (adapterKind == AdapterArdel2015Usb)
        return Wire::BusMessage;
    return Wire::Configurator;
}

// Returns the empty range {0, 0} for anything shorter than 6 bytes or not matched. Both ranges run
// to the end of the message, so they include the check byte.
std::pair<size_t, size_t> SecretRange(std::span<const uint8_t> message) {
    if (message.size() < 6)
        return {0, 0};
    const uint8_t type = message[0];
    const uint8_t command = message[5];
    const size_t end = message.size();
    if (type == bus::kTypeRequest && command == bus::cmd::kEnterConfig && end > 9)
        return {8, end};
    if (type == bus::kTypeBlock &&
        (command == bus::block::kKeyLength || command == bus::block::kSuperModeResponse) && end > 6)
        return {6, end};
    return {0, 0};
}

std::vector<std::pair<size_t, size_t>> SecretRanges(std::span<const uint8_t> message) {
    std::vector<std::pair<size_t, size_t>> out;
    // Bytes 5 and 6 are read below and in addTransferSecrets, so shorter messages yield no ranges.
    if (message.size() < 7)
        return out;
    if (const auto whole = SecretRange(message); whole.first < whole.second)
        out.push_back(whole);
    const uint8_t what = message[6];
    if (message[0] == bus::kTypeBlock &&
        (what == bus::block::kChallenge || what == bus::block::kKey || what == bus::block::kDoorCommand ||
         what == bus::block::kCipherCheck))
        out.emplace_back(7, message.size() - 1);
    addTransferSecrets(message, out);
    // Ranges may overlap or repeat, which does no harm because masking only overwrites bytes with
    // the marker; the check byte range is added once, whenever anything was masked.
    if (!out.empty())
        out.emplace_back(message.size() - 1, message.size());
    return out;
}

QString DescribeBusMessage(std::span<const uint8_t> message, Masking masking) {
    if (message.size() < 6)
        return QStringLiteral("short message (%1 bytes)").arg(message.size());
    const std::vector<int> masked = maskedMessage(message, masking);
    // Byte 3 is the declared length N. When 1 <= N <= size, the data runs from 6 to N-1 and byte
    // N-1 is the check byte; otherwise every byte after the header is treated as data and no check
    // byte is shown.
    const size_t n = message[3];
    const bool complete = n >= 1 && n <= message.size();
    const size_t dataEnd = complete ? n - 1 : message.size();
    std::vector<int> data;
    for (size_t i = 6; i < dataEnd; ++i)
        data.push_back(masked[i]);
    QString out = QStringLiteral("type=%1 dst=%2 src=%3 N=%4 seq=%5 cmd=%6 data=[%7]")
                      .arg(message[0])
                      .arg(message[1])
                      .arg(message[2])
                      .arg(message[3])
                      .arg(message[4])
                      .arg(message[5])
                      .arg(hexList(data));
    // With N < 7 the check byte would fall inside the six-byte header, so it is only printed from
    // N = 7 upwards, where for N = 7 the data is empty and the check byte is byte 6.
    if (complete && n >= 7)
        out += QStringLiteral(" check=") + hexList({masked[n - 1]});
    if (message[3] != message.size())
        out += QStringLiteral(" (%1 bytes present)").arg(message.size());
    return out;
}

QString DescribeSent(std::span<const uint8_t> bytes, Wire wire, Masking masking) {
    switch (wire) {
    case Wire::Text:
        return describeText(bytes, masking);
    case Wire::ArdelV1:
        return hexList(maskedV1Sent(bytes, masking));
    case Wire::BusMessage:
        return hexList(maskedMessage(bytes, masking)) + QStringLiteral("\n    bus ") +
               DescribeBusMessage(bytes, masking);
    case Wire::Configurator:
        break;
    }
    // A configurator frame carrying a bus message has a 4-byte header, with X in byte 3, followed
    // by at least a 6-byte message; the header stays unmasked and only the message part is masked.
    if (bytes.size() >= 4 + 6 && bytes[0] == frame::kBusMessage) {
        const auto message = bytes.subspan(4);
        std::vector<int> shown = plain(bytes.first(4));
        const std::vector<int> rest = maskedMessage(message, masking);
        shown.insert(shown.end(), rest.begin(), rest.end());
        return hexList(shown) + QStringLiteral("\n    frame X=%1 bus ").arg(bytes[3]) +
               DescribeBusMessage(message, masking);
    }
    QString out = hexList(plain(bytes));
    if (!bytes.empty())
        out += QStringLiteral("\n    configurator command %1").arg(bytes[0]);
    return out;
}

QString DescribeReceived(std::span<const uint8_t> bytes, Wire wire, std::span<const uint8_t> request,
                         Masking masking) {
    if (wire == Wire::Text)
        return describeText(bytes, masking);
    if (wire == Wire::ArdelV1)
        return hexList(maskedV1Received(bytes, request, masking));
    // A configurator reply carrying a bus message has a one-byte header, followed by at least 6
    // message bytes.
    if (wire == Wire::Configurator && bytes.size() >= 1 + 6 && bytes[0] == reply::kBusMessage) {
        const auto message = bytes.subspan(1);
        std::vector<int> shown{reply::kBusMessage};
        const std::vector<int> rest = maskedMessage(message, masking);
        shown.insert(shown.end(), rest.begin(), rest.end());
        return hexList(shown) + QStringLiteral("\n    reply 5 bus ") + DescribeBusMessage(message, masking);
    }
    // Received bare bus messages are shown as masked hex only, without the decoded line that
    // DescribeSent adds.
    if (wire == Wire::BusMessage)
        return hexList(maskedMessage(bytes, masking));
    QString out = hexList(plain(bytes));
    if (wire == Wire::Configurator && !bytes.empty())
        out += QStringLiteral("\n    reply %1").arg(bytes[0]);
    return out;
}

} // namespace vesk::trace
