#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>

namespace vesk {

// Text forms of the byte settings the reader windows and veskctl share.

// A bus message of an open or close setting: the first n bytes (n = byte 3, at most the message's
// size) as upper-case pairs without blanks when n > 5, else empty.
QString MessageToText(std::span<const uint8_t> message);

// Byte lists joined by "," (byte orders signed, LED orders and openers unsigned).
QString SignedListText(std::span<const int8_t> values);
QString UnsignedListText(std::span<const uint8_t> values);

// Up to out.size() comma-separated decimal numbers from min to max; an empty or missing field
// gives 0, further fields are ignored. False (out untouched) for an empty text or a field that is
// no such number.
bool ParseNumberList(QStringView text, int min, int max, std::span<int> out);

} // namespace vesk
