#pragma once

#include "firmware/IntelHex.h"

#include <QString>

namespace vesk {

class Interaction;
class Link;

// The bootloaders that replace a device's firmware over its USB adapter. Each is woken with
// "BOOTLDR" right after the device was told to restart, answers 1, names itself on [3] and takes
// the image in blocks acknowledged by one byte; [255] leaves the bootloader for the new firmware.
// None of them can read its memory back, so what was written cannot be verified.
//
// Each returns an empty text on success, else the message for the user. On failure the device
// stays in its bootloader and the next attempt starts over. The progress window shows the work
// and hiding it stops the update.

// Ardel v1 on its USB port: program memory in 64-byte blocks, then the EEPROM byte by byte.
QString UpdateArdelV1(Link& link, Interaction& ui, const FirmwareImage& image);
// Ardel 2015 on its USB port: 256-byte blocks within the range the bootloader announces, the
// block with the reset vector last.
QString UpdateArdel2015(Link& link, Interaction& ui, const FirmwareImage& image);
// The configurator: erase, then 64-byte blocks. deviceName is what its bootloader must answer.
QString UpdateConfigurator(Link& link, Interaction& ui, const FirmwareImage& image,
                           const QString& deviceName);

// The Ardel 2015 blocks (256 bytes) to write: the image's data within the words the bootloader
// can program (lowestWord..highestWord, as it announces them), never past the image. `first` is
// the block with the reset vector.
std::optional<BlockRange> Ardel2015Blocks(const FirmwareImage& image, uint32_t lowestWord,
                                          uint32_t highestWord);

inline const QString kFirmwareUpdateFailed = QStringLiteral("Došlo k chybě při update firmwaru");
inline const QString kFirmwareUpdateStopped =
    QStringLiteral("Firmware update přerušen\r\nZařízení nebude fungovat dokud se nenahraje firmware.");

} // namespace vesk
