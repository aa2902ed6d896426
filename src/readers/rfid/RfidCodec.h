#pragma once

#include "readers/rfid/CteckaRFID.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vesk {

// The RFID reader's EEPROM image: byte 0 the unit's bus ID, 1..21 the single-byte settings (5..6
// the flags word, low byte first), 22..23 reserved, 24..31 the byte order, 32..47 and 48..63 the
// open and close messages, 64..79 eight (device, command) pairs, 80..95 the password, 96..111 the
// name, 112..114 the LED order. An enciphered transfer moves four whole 32-byte blocks: 128 bytes,
// 115..127 written as 0xFF. The FLASH image is the 256-byte code table.
inline constexpr size_t kRfidEepromSize = 115;
inline constexpr size_t kRfidEncipheredEepromSize = 128;
inline constexpr size_t kRfidFlashSize = 256;
using RfidEeprom = std::array<uint8_t, kRfidEepromSize>;
using RfidFlash = std::array<uint8_t, kRfidFlashSize>;

struct RfidImages {
    RfidEeprom eeprom{};
    RfidFlash flash{};
};

// Fills the record from the images; byte 0 (the ID) is not looked at. An EEPROM image shorter than
// 115 bytes is not decoded (false, the record keeps its values); the code table is taken only from
// a FLASH image of at least 256 bytes. Texts end at their first zero byte or after 16 bytes.
bool DecodeRfidImage(std::span<const uint8_t> eeprom, std::span<const uint8_t> flash, TCteckaRFID& record);
// Fresh images from the record; EEPROM byte 0 is left 0 for the writer to put the unit's ID in.
// Texts longer than their 16-byte slot are cut.
RfidImages EncodeRfidImage(const TCteckaRFID& record);

} // namespace vesk
