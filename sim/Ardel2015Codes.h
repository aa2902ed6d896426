/*
 * Little-endian, BCD and padded-field writers that lay out the controller's settings, cards and
 * records in its memory images.
 */
#pragma once

#include "sim/BusCodes.h"
#include "sim/BusMessage.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <span>

// Byte helpers shared by the Ardel 2015 controller's source files.
namespace vesk::sim::ardel2015 {

// Packs one decimal digit per nibble, so 24 gives 0x24 (36); the result is meaningful only for
// 0..99.
inline uint8_t bcd(int n) {
    return static_cast<uint8_t>((n / 10) * 16 + n % 10);
}

inline void putU16(std::span<uint8_t> s, size_t at, uint16_t v) {
    s[at] = static_cast<uint8_t>(v);
    s[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void putU32(std::span<uint8_t> s, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i)
        s[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Pads the whole field first, so a shorter source leaves pad bytes after it and a longer one is
// cut to the field's size.
inline void putPadded(std::span<uint8_t> dst, const QByteArray& src, uint8_t pad) {
    std::fill(dst.begin(), dst.end(), pad);
    std::copy_n(src.begin(), std::min(static_cast<size_t>(src.size()), dst.size()), dst.begin());
}

} // namespace vesk::sim::ardel2015
