#pragma once

#include "base/CodeTable.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

namespace vesk {

class DeviceContext;

// The last medium presented, from any of the four sources of "Přidat poslední".
struct V1PresentedMedium {
    int type = 0; // version 1 type code: 0 "Karta" or 2 "iButton"; the iButton reader: version 2 code
    QString typeName;
    QString id; // hex text, upper case
};
using V1MediumRead = std::variant<V1PresentedMedium, QString>; // the medium, or the message to show

// --- The controller's answer on the bus (type-3 command 14) ---------------------------------
// The controller answers with a message of type 3 from its ID:
//   [3, 255, ID, N, x, 14, status, kind, id0 .. id14, check]
// status 0: the 16 bytes kind, id0..id14 are plain; status 4: they are enciphered with the login
// key (48 steps) and come plain after deciphering; any other status is an error. kind 0 is a card
// with 5 identifier bytes, 2 an iButton with 6, 255 (or anything else) nothing presented yet.
inline constexpr uint8_t kV1LastMediumCommand = 14;
inline constexpr uint8_t kV1LastMediumPlain = 0;
inline constexpr uint8_t kV1LastMediumEnciphered = 4;
// Decodes the bytes from the status on (status, then the 16 bytes); a short answer is an error.
V1MediumRead DecodeV1LastMedium(std::span<const uint8_t> fromStatus, const CodeTable& table,
                                const LoginKey& key);

// --- The configurator's own iButton reader (reply 23 to [23, 2]) ----------------------------
// Reply 23 carries [count, flag, bytes]: flag 0 or no bytes means nothing read; otherwise the
// first byte is a card type code of the version 2 table (0: no medium yet) and the identifier
// bytes follow, as many as that type has (fewer when fewer came).
struct ConfiguratorIButton {
    int type = 0; // 0: nothing presented
    QString typeName;
    QString id;
};
ConfiguratorIButton DecodeConfiguratorIButton(std::span<const uint8_t> replyPayload);
// Names and identifier lengths of the version 2 card type table.
QString CardTypeName2015(int code);
int CardIdBytes2015(int code);

// --- The USB RFID reader's text -------------------------------------------------------------
// The last 12 characters: 10 hex digits of the identifier and 2 of the XOR of its five bytes.
V1MediumRead DecodeRfidReaderText(const QByteArray& text);

// Where "Přidat poslední" takes the medium from over the bus: the controller ("Vesk") or the
// configurator's iButton reader ("iButton"). The open adapter decides the rest (the controller's
// USB port, a USB RFID reader).
enum class V1CardSource { Controller, ConfiguratorIButton };
V1MediumRead ReadV1LastMedium(DeviceContext& ctx, size_t index, V1CardSource source);
// The configurator's reading for "Auto iButton"; nothing on a failed exchange.
std::optional<ConfiguratorIButton> ReadConfiguratorIButton(DeviceContext& ctx);

// "I " + day.month hour:minute.second, without leading zeros: the name of a medium added by hand.
QString LastMediumName(const QDateTime& now);

} // namespace vesk
