#pragma once

#include "readers/readerinterface/RozhraniCtecky.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vesk {

// The reader interface's two images: 96 bytes of EEPROM from address 0 (byte 0 the unit's bus ID,
// bytes 1..23 the settings, 24..31 reserved, 32..63 the byte order, 64..79 the password, 80..95
// the name) and 256 bytes of FLASH from address 0 (the code table).
inline constexpr size_t kInterfaceEepromSize = 96;
inline constexpr size_t kInterfaceFlashSize = 256;
using InterfaceEeprom = std::array<uint8_t, kInterfaceEepromSize>;
using InterfaceFlash = std::array<uint8_t, kInterfaceFlashSize>;

struct InterfaceImages {
    InterfaceEeprom eeprom{};
    InterfaceFlash flash{};
};

// Fills the record from the images; byte 0 (the ID) is not looked at. Images of another size are
// not decoded and leave the record as it was.
bool DecodeInterfaceImages(TRozhraniCtecky& record, std::span<const uint8_t> eeprom,
                           std::span<const uint8_t> flash);
// Fresh images from the record; EEPROM byte 0 is left 0 for the writer to put the unit's ID in.
InterfaceImages EncodeInterfaceImages(const TRozhraniCtecky& record);

// The bit rate as the unit keeps it: bit/s ÷ 100 in two bytes, so 57650 comes back as 57600.
int32_t StoredBitrate(int32_t bitrate);

} // namespace vesk
