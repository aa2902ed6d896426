#pragma once

#include "link/Link.h"

#include <QString>

#include <cstdint>
#include <span>
#include <utility>

namespace vesk::trace {

// How the bytes on the link are framed, which decides how a trace decodes them.
enum class Wire {
    Configurator, // configurator frames and replies (configurator, USB RFID reader)
    BusMessage,   // bare bus messages (Ardel 2015 USB port)
    ArdelV1,      // the Ardel v1 direct protocol
    Text,         // "Message:" + hex (directly attached reader, Bluetooth)
};
Wire WireFor(int adapterKind, LinkMode mode);

// The bytes [first, second) of a bus message that carry a password or key material: the
// password of a login request (after 0x55 0xAA), the data of a login or super-mode message
// (type 4, command 17 or 25). The check byte is included, as it is a sum over the secret.
std::pair<size_t, size_t> SecretRange(std::span<const uint8_t> message);

// "type=1 dst=5 src=255 N=7 seq=0 cmd=9 data=[..] check=.." with secrets masked.
QString DescribeBusMessage(std::span<const uint8_t> message);

// One written frame or one parsed reply: masked hex, then a decoded line where one applies.
QString DescribeSent(std::span<const uint8_t> bytes, Wire wire);
QString DescribeReceived(std::span<const uint8_t> bytes, Wire wire);

} // namespace vesk::trace
