#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace vesk {

// Text forms that the reader-type windows and veskctl share.

// A bus message setting: the first n bytes (n = byte 3, at most the buffer) as uppercase pairs
// without blanks when n > 5, else empty.
QString MessageToText(std::span<const uint8_t> message);

// Byte lists joined by ",".
QString SignedListText(std::span<const int8_t> values);
QString UnsignedListText(std::span<const uint8_t> values);

} // namespace vesk
