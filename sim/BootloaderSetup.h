#pragma once

#include "sim/BusMessage.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vesk {
class IniFile;
}

namespace vesk::sim {

// Which device's bootloader: they share the handshake and the block writes and differ in what
// else they understand.
enum class BootloaderKind {
    Configurator, // erases everything on [7]; byte addresses
    ArdelV1,      // erases a page when it is first written; byte addresses; EEPROM bytes [8, b]
    Ardel2015,    // erases a page when it is first written; word addresses; geometry answer [2]
};

// Faults a test can provoke. Blocks and EEPROM bytes count from 1 after each handshake.
struct BootloaderFaults {
    int silentBlock = 0;   // this block is neither written nor acknowledged
    int wrongAckBlock = 0; // this block is answered with wrongAck and not written
    uint8_t wrongAck = 0;
    int silentEepromByte = 0;       // this EEPROM byte is neither written nor acknowledged
    int pullAfterBlocks = 0;        // the adapter is pulled out after this block's acknowledgement
    bool staysInBootloader = false; // the end command leaves the device in its bootloader
};

// A bootloader's build: what it answers, how long things take, its memory geometry.
struct BootloaderSetup {
    BootloaderKind kind = BootloaderKind::Configurator;
    bool present = true;        // false: the firmware answers "BOOTLDR" with 255
    QByteArray identification;  // answered to [3], no terminator; empty: nothing
    uint8_t answer = 1;         // to "BOOTLDR"
    int windowMs = 15;          // after a restart, how long "BOOTLDR" is awaited
    int answerMs = 5;           // from "BOOTLDR" to the answer
    int writeMs = 2;            // one block
    int eepromWriteMs = 4;      // one EEPROM byte
    int eraseMs = 600;          // the configurator's whole erase
    size_t flashSize = 0x10000; // bytes, as the image of the HEX file counts them
    size_t pageSize = 1024;     // erase page in bytes (controllers)
    size_t blockSize = 64;      // bytes of [5, ...]
    // Programmable range, both ends included: words for the Ardel 2015 (what [2] reports),
    // bytes otherwise. Writes outside it are acknowledged and dropped: the bootloader keeps
    // itself and the configuration words.
    uint32_t lowest = 0;
    uint32_t highest = 0xFFFF;
    size_t eepromSize = 0;
    uint16_t reportedBlockSize = 256; // Ardel 2015: block size in the [2] answer
    int geometryLength = 13;          // Ardel 2015: bytes of the [2] answer that are sent
    Bytes initialFlash;               // contents from address 0; empty: a fixed old-firmware pattern
    // The firmware date the device answers once an update ran to its end; none: unchanged.
    std::optional<QDate> firmwareAfterUpdate;
    BootloaderFaults faults;

    bool wordAddresses() const { return kind == BootloaderKind::Ardel2015; }
    // The programmable range in bytes of flash: [firstByte, endByte).
    size_t firstByte() const;
    size_t endByte() const;

    static BootloaderSetup configurator(int hardware);
    static BootloaderSetup ardelV1();
    static BootloaderSetup ardel2015();
};

// Applies the keys of one installation-file section to setup (Present, Identification, Answer,
// WindowMs, AnswerMs, WriteMs, EepromWriteMs, EraseMs, FlashFile, FirmwareAfterUpdate,
// StaysInBootloader, SilentBlock, WrongAckBlock, WrongAck, SilentEepromByte, PullAfterBlocks,
// and for the Ardel 2015 Lowest, Highest, BlockSize, GeometryBytes). The first bad value stops
// it with an error naming section and key.
bool readBootloaderSection(const IniFile& ini, const QString& section, const QString& baseDir,
                           BootloaderSetup& setup, QString* error);

} // namespace vesk::sim
