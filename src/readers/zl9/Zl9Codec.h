#pragma once

#include "readers/zl9/ZL9.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// The ZL9's memory images: 168 EEPROM bytes from address 0 (byte 0 the unit ID, then the settings
// at fixed places, 16-bit numbers low byte first), and the 256-byte code table in FLASH. An
// enciphered transfer moves whole 32-byte blocks, so the EEPROM image grows to 192 bytes of which
// the last 24 are 0xFF.
inline constexpr size_t kZl9EepromSize = 168;
inline constexpr size_t kZl9EncipheredEepromSize = 192;
inline constexpr size_t kZl9FlashSize = 256;

// Fills the record from the images. An EEPROM image shorter than 168 bytes is not decoded and
// leaves the record as it was (false); the code table is taken only from a 256-byte FLASH image.
bool DecodeZl9Image(std::span<const uint8_t> eeprom, std::span<const uint8_t> flash, TZL9& record);
// The EEPROM image to write with the given unit ID in byte 0; 192 bytes when enciphered.
std::vector<uint8_t> EncodeZl9Image(int unitId, const TZL9& record, bool enciphered = false);

} // namespace vesk
