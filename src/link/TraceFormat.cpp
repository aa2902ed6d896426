#include "link/TraceFormat.h"

#include "link/BusMessage.h"
#include "base/HexDigit.h"

#include <algorithm>
#include <vector>

namespace vesk::trace {

namespace {

constexpr int kMaskedByte = -1;
constexpr uint8_t kV1SuperMode = 12;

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

// The message's bytes with its secret range masked.
std::vector<int> maskedMessage(std::span<const uint8_t> message) {
    std::vector<int> out = plain(message);
    const auto [from, to] = SecretRange(message);
    for (size_t i = from; i < to && i < out.size(); ++i)
        out[i] = kMaskedByte;
    return out;
}

// "Message:" + hex: the masked text and the decoded message (empty when it is no such text).
QString describeText(std::span<const uint8_t> bytes) {
    size_t start = 0;
    while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n'))
        ++start;
    bytes = bytes.subspan(start);
    const bool hasPrefix = bytes.size() >= textframe::kPrefixLength &&
                           std::equal(bytes.begin(), bytes.begin() + textframe::kPrefixLength, textframe::kPrefix);
    std::vector<uint8_t> message;
    size_t pos = 8;
    if (hasPrefix) {
        for (; pos + 1 < bytes.size(); pos += 2) {
            const int h = HexDigitValue(bytes[pos]);
            const int l = HexDigitValue(bytes[pos + 1]);
            if (h < 0 || l < 0)
                break;
            message.push_back(static_cast<uint8_t>(h * 16 + l));
        }
    }
    if (!hasPrefix || message.empty()) {
        QString text;
        for (uint8_t b : bytes)
            text += b >= 32 && b < 127 ? QString(QChar(b))
                                       : QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
        return QStringLiteral("text \"") + text + QStringLiteral("\"");
    }
    QString out = QStringLiteral("Message:") + hexList(maskedMessage(message)).remove(QLatin1Char(' '));
    if (pos < bytes.size())
        out += QStringLiteral(" (+%1 more)").arg(bytes.size() - pos);
    if (message.size() >= 4)
        out += QStringLiteral("\n    bus ") + DescribeBusMessage(message);
    return out;
}

} // namespace

Wire WireFor(int adapterKind, LinkMode mode) {
    if (mode == LinkMode::Text || adapterKind == AdapterBluetooth)
        return Wire::Text;
    if (adapterKind == AdapterArdelV1Usb)
        return Wire::ArdelV1;
    if (adapterKind == AdapterArdel2015Usb)
        return Wire::BusMessage;
    return Wire::Configurator;
}

std::pair<size_t, size_t> SecretRange(std::span<const uint8_t> message) {
    if (message.size() < 6)
        return {0, 0};
    const uint8_t type = message[0];
    const uint8_t command = message[5];
    const size_t end = message.size();
    if (type == bus::kTypeRequest && command == 1 && end > 9)
        return {8, end};
    if (type == 4 && (command == 17 || command == 25) && end > 6)
        return {6, end};
    return {0, 0};
}

QString DescribeBusMessage(std::span<const uint8_t> message) {
    if (message.size() < 6)
        return QStringLiteral("short message (%1 bytes)").arg(message.size());
    const std::vector<int> masked = maskedMessage(message);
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
    if (complete && n >= 7)
        out += QStringLiteral(" check=") + hexList({masked[n - 1]});
    if (message[3] != message.size())
        out += QStringLiteral(" (%1 bytes present)").arg(message.size());
    return out;
}

QString DescribeSent(std::span<const uint8_t> bytes, Wire wire) {
    switch (wire) {
    case Wire::Text:
        return describeText(bytes);
    case Wire::ArdelV1: {
        std::vector<int> shown = plain(bytes);
        // The super-mode request carries the maintenance key.
        if (!bytes.empty() && bytes[0] == kV1SuperMode)
            std::fill(shown.begin() + 1, shown.end(), kMaskedByte);
        return hexList(shown);
    }
    case Wire::BusMessage:
        return hexList(maskedMessage(bytes)) + QStringLiteral("\n    bus ") + DescribeBusMessage(bytes);
    case Wire::Configurator:
        break;
    }
    if (bytes.size() >= 4 + 6 && bytes[0] == 1) {
        const auto message = bytes.subspan(4);
        std::vector<int> shown = plain(bytes.first(4));
        const std::vector<int> rest = maskedMessage(message);
        shown.insert(shown.end(), rest.begin(), rest.end());
        return hexList(shown) + QStringLiteral("\n    frame X=%1 bus ").arg(bytes[3]) +
               DescribeBusMessage(message);
    }
    QString out = hexList(plain(bytes));
    if (!bytes.empty())
        out += QStringLiteral("\n    configurator command %1").arg(bytes[0]);
    return out;
}

QString DescribeReceived(std::span<const uint8_t> bytes, Wire wire) {
    if (wire == Wire::Text)
        return describeText(bytes);
    if (wire == Wire::Configurator && bytes.size() >= 1 + 6 && bytes[0] == 5) {
        const auto message = bytes.subspan(1);
        std::vector<int> shown{5};
        const std::vector<int> rest = maskedMessage(message);
        shown.insert(shown.end(), rest.begin(), rest.end());
        return hexList(shown) + QStringLiteral("\n    reply 5 bus ") + DescribeBusMessage(message);
    }
    if (wire == Wire::BusMessage)
        return hexList(maskedMessage(bytes));
    QString out = hexList(plain(bytes));
    if (wire == Wire::Configurator && !bytes.empty())
        out += QStringLiteral("\n    reply %1").arg(bytes[0]);
    return out;
}

} // namespace vesk::trace
