#pragma once

#include "base/CodeTable.h"
#include "session/ReaderAccess.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

class DeviceContext;

// The memory images of the reader types (EEPROM settings, FLASH code table and lists) as they
// travel: in clear, or at level 2 enciphered with the login key in 32-byte blocks of 96 steps.
// Byte 0 of a reader's EEPROM is its bus ID.

inline constexpr size_t kReaderCipherBlock = 32;

// Whole 32-byte blocks are enciphered or deciphered in place; a shorter tail stays as it is.
void EncipherReaderImage(const CodeTable& table, const LoginKey& key, std::span<uint8_t> image);
void DecipherReaderImage(const CodeTable& table, const LoginKey& key, std::span<uint8_t> image);

// How a reader type reads its images: sizes, transfer blocks, captions (empty: unchanged). A type
// without an EEPROM image (size 0) reads FLASH alone.
struct ReaderImageRead {
    int eepromSize = 0;
    int eepromBlock = 8;
    int flashSize = 0;
    int flashBlock = 16;
    QString eepromCaption;
    QString flashCaption;
};

enum class ReaderReadResult {
    Ok,
    EepromShort,  // fewer EEPROM bytes than asked for
    FlashFailed,  // a FLASH block stayed unanswered, or the user stopped
    EepromCipher, // level 2: the deciphered EEPROM does not begin with the unit's ID
    FlashCipher,  // level 2: the deciphered FLASH does not begin with the current code table
};

// "Chyba při dešifrování dat z EEPROM" / "... z FLASH".
QString ReaderDecipherFailureText(ReaderReadResult result);

// Reads EEPROM (configuration mode first) and FLASH from address 0 of the unit and deciphers them
// when the access is enciphered. Shows no message; on a failure both images are empty.
ReaderReadResult ReadReaderImages(DeviceContext& ctx, int unit, const ReaderAccess& access,
                                  const ReaderImageRead& how, std::vector<uint8_t>& eeprom,
                                  std::vector<uint8_t>& flash);

// How a reader type writes its images (an empty EEPROM image: FLASH alone, to newId). The EEPROM
// image's byte 0 holds the new ID: the unit
// answers there once the first block is in. At level 2 that first block (32 bytes) goes in
// enciphered with the key in hand, then the unit is logged in again at the new ID with `password`
// and the rest travels under the new key.
struct ReaderImageWrite {
    int oldId = 0;
    int newId = 0;
    QString password;
    std::span<const uint8_t> eeprom;
    int eepromBlock = 8;
    std::span<const uint8_t> flash;
    int flashBlock = 16;
    int flashAnswerCode = 14;
    // The unit takes its new ID with the first block at every level (not only when enciphered):
    // the first 32 bytes go alone to oldId, the rest to newId after a login there.
    bool firstBlockAlone = false;
    // When the access after that login is enciphered the EEPROM image grows to this many bytes
    // (whole cipher blocks), the new bytes 0xFF; 0 keeps its size.
    size_t encipheredEepromSize = 0;
    // Close the FLASH write with an empty write to address flash.size() - 1; without its answer the
    // last byte counts as not written.
    bool closeFlash = true;
};

struct ReaderWriteResult {
    enum Kind { Ok, Eeprom, Access, Flash } kind = Ok;
    int confirmed = 0; // bytes of the failing image that the unit confirmed

    bool ok() const { return kind == Ok; }
};

// "Chyba při zápisu do EEPROM na adrese N", "Chyba přístupu", "Chyba při zápisu do FLASH na adrese N".
QString ReaderWriteFailureText(const ReaderWriteResult& result);

// Writes EEPROM then FLASH from address 0; `access` follows the login at the new ID. Shows no
// message.
ReaderWriteResult WriteReaderImages(DeviceContext& ctx, ReaderAccess& access, const ReaderImageWrite& how);

} // namespace vesk
