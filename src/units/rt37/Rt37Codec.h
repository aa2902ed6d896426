#pragma once

#include "units/rt37/CteckaRT37.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vesk {

// EEPROM image of an RT37 reader: byte 0 the unit ID, bytes 1..8 the eight fields of TCteckaRT37
// in the order of Rt37Fields(), one byte each.
inline constexpr size_t kRt37ImageSize = 9;
using Rt37Image = std::array<uint8_t, kRt37ImageSize>;

// Fills the record from an image of exactly nine bytes; a short (or long) answer is not decoded
// and leaves the record as it was.
bool DecodeRt37Image(std::span<const uint8_t> image, TCteckaRT37& record);
// The image to write: the unit ID and the low byte of each field.
Rt37Image EncodeRt37Image(int unitId, const TCteckaRT37& record);

} // namespace vesk
