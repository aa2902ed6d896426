#pragma once

#include "link/Link.h"

#include <QString>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace vesk::trace {

// How the bytes on the link are framed, which decides how a trace decodes them.
enum class Wire {
    Configurator, // configurator frames and replies (configurator, USB RFID reader)
    BusMessage,   // bare bus messages (Ardel 2015 USB port)
    ArdelV1,      // the Ardel v1 direct protocol
    Text,         // "Message:" + hex (directly attached reader, Bluetooth)
};
Wire WireFor(int adapterKind, LinkMode mode);

// Whether secrets are masked: always, unless whoever runs the trace asked for the bytes themselves.
enum class Masking { Secrets, Nothing };

// The bytes [first, second) of a bus message that carry a password or key material: the
// password of a login request (after 0x55 0xAA), the data of a login or super-mode message
// (type 4, command 17 or 25). The check byte is included, as it is a sum over the secret.
std::pair<size_t, size_t> SecretRange(std::span<const uint8_t> message);
// Every byte range [first, second) of a bus message that carries a secret: SecretRange, a unit's
// challenge and cipher check (the login key and the code table at work), the enciphered door
// command, and the data of memory transfers at the addresses where units keep their code table
// (FLASH 0..255 of the readers, memory 0..255 of the controllers), passwords and Bluetooth PINs.
// The check byte of a message with a masked range is masked too, as it is a sum over the secret.
std::vector<std::pair<size_t, size_t>> SecretRanges(std::span<const uint8_t> message);

// "type=1 dst=5 src=255 N=7 seq=0 cmd=9 data=[..] check=.." with secrets masked.
QString DescribeBusMessage(std::span<const uint8_t> message, Masking masking = Masking::Secrets);

// One written frame or one parsed reply: masked hex, then a decoded line where one applies. A reply
// of the Ardel v1 protocol is masked by the request it answers (the last frame written).
QString DescribeSent(std::span<const uint8_t> bytes, Wire wire, Masking masking = Masking::Secrets);
QString DescribeReceived(std::span<const uint8_t> bytes, Wire wire, std::span<const uint8_t> request = {},
                         Masking masking = Masking::Secrets);

} // namespace vesk::trace
