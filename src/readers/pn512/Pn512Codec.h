#pragma once

#include "readers/pn512/CteckaPN512.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vesk {

// The PN512 reader's FLASH image: 480 bytes from address 0. Bytes 0..255 the code table, 0x100 the
// unit's bus ID, then the settings in the order of TCteckaPN512 (DesfireAppID big-endian, the
// other numbers little-endian), 0x1CE..0x1DF free.
inline constexpr size_t kPn512FlashSize = 480;
inline constexpr size_t kPn512IdOffset = 0x100;
using Pn512Flash = std::array<uint8_t, kPn512FlashSize>;

// Fills the record from an image (texts up to their first zero byte); byte 0x100 is not looked at.
// An image of another size is not decoded and leaves the record as it was. A decoded record knows
// every value the unit holds.
bool DecodePN512Image(TCteckaPN512& record, std::span<const uint8_t> image);
// The image to write: byte 0x100 the given unit ID, the free tail zero.
Pn512Flash EncodePN512Image(const TCteckaPN512& record, int unitId);

} // namespace vesk
