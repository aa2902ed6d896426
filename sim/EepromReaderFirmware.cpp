/*
 * Serves a reader unit's memory requests, enciphered while the unit is in config mode and logged
 * in at level 2 with a login key, and otherwise through the UnitFirmware base. Password and name
 * are zero-terminated 16-byte slots at the offsets given to the constructor. Reads encipher the
 * requested span on the fly. Writes are gathered per block by two EncipheredWrites, one for EEPROM
 * and one for FLASH, and configModeChanged empties both, so a half-gathered block never outlives a
 * mode change.
 */
#include "sim/EepromReaderFirmware.h"

#include "sim/BusCodes.h"

#include <algorithm>

namespace vesk::sim {

namespace {
// The login level at which memory travels enciphered.
constexpr uint8_t kEncipheredLevel = 2;
}

EepromReaderFirmware::EepromReaderFirmware(UnitSetup setup, size_t passwordAt, size_t nameAt)
    : UnitFirmware(std::move(setup)), passwordAt_(passwordAt), nameAt_(nameAt) {}

// Stops at the first zero, after 16 bytes or at the image end, whichever comes first: "abc"
// followed by a zero gives "abc", and a slot with no zero gives all 16 bytes.
QByteArray EepromReaderFirmware::textAt(const Bytes& eeprom, size_t at) {
    QByteArray out;
    for (size_t i = at; i < at + kTextSlot && i < eeprom.size() && eeprom[i] != 0; ++i)
        out.append(static_cast<char>(eeprom[i]));
    return out;
}

// Fills all 16 bytes of the slot: longer text is cut, shorter text is zero-padded, and positions
// past the image end are skipped.
void EepromReaderFirmware::putText(Bytes& eeprom, size_t at, const QByteArray& text) {
    for (size_t i = 0; i < kTextSlot && at + i < eeprom.size(); ++i)
        eeprom[at + i] =
            i < static_cast<size_t>(text.size()) ? static_cast<uint8_t>(text[static_cast<qsizetype>(i)]) : 0;
}

QByteArray EepromReaderFirmware::password() const {
    return textAt(setup_.eeprom, passwordAt_);
}

void EepromReaderFirmware::setPassword(QByteArray password) {
    putText(setup_.eeprom, passwordAt_, password);
}

QByteArray EepromReaderFirmware::name() const {
    return textAt(setup_.eeprom, nameAt_);
}

// readEnciphered and writeEnciphered dereference loginKey() and are reached only when this holds.
bool EepromReaderFirmware::enciphered() const {
    return level() == kEncipheredLevel && loginKey().has_value();
}

bool EepromReaderFirmware::handleRequest(const MessageView& m, UnitPort& port) {
    // Evaluated once for all cases; the FLASH write case adds its own test on byte 8.
    const bool memory = inConfigMode() && enciphered();
    switch (m.code()) {
    case CmdEepromRead:
        return memory ? readEnciphered(m, port, setup_.eeprom) : UnitFirmware::handleRequest(m, port);
    case CmdFlashRead:
        return memory ? readEnciphered(m, port, setup_.flash) : UnitFirmware::handleRequest(m, port);
    case CmdEepromWrite:
        return memory ? writeEnciphered(m, port, setup_.eeprom, eepromWrites_, kAccepted)
                      : UnitFirmware::handleRequest(m, port);
    case CmdFlashWrite:
        // The empty write that closes a FLASH write only confirms.
        return memory && m.at(8) != 0
                   ? writeEnciphered(m, port, setup_.flash, flashWrites_, setup_.traits.flashWriteAnswerCode)
                   : UnitFirmware::handleRequest(m, port);
    default:
        return UnitFirmware::handleRequest(m, port);
    }
}

// [1, U, PC, 10, seq, 4|15, addr lo, addr hi, n] -> the answer of a plain read, with the bytes of
// the enciphered view.
bool EepromReaderFirmware::readEnciphered(const MessageView& m, UnitPort& port, const Bytes& image) {
    // The count is capped at 245, so the answer data is at most 3 + 245 = 248 bytes.
    const uint8_t n = std::min<uint8_t>(m.at(8), 245);
    // The answer repeats the address bytes and the capped count, then the bytes themselves.
    Bytes data{m.at(6), m.at(7), n};
    const Bytes part = encipheredSlice(image, m.u16(6), n, codeTable(), *loginKey());
    data.insert(data.end(), part.begin(), part.end());
    const bool flash = m.code() == CmdFlashRead;
    // A FLASH read answer carries the request's sequence number, an EEPROM read answer 0.
    answer(port, m, m.code(), data, 0, flash ? m.seq() : 0);
    return true;
}

bool EepromReaderFirmware::writeEnciphered(const MessageView& m, UnitPort& port, Bytes& image,
                                           EncipheredWrites& writes, uint8_t answerCode) {
    const uint8_t n = m.at(8);
    const bool flash = m.code() == CmdFlashWrite;
    // An EEPROM request carries a whole block of which the first n bytes count; a FLASH request
    // exactly n.
    if (flash ? m.size() != size_t{n} + 10 : m.size() < size_t{n} + 10)
        return false;
    // Only the n bytes from offset 9 are taken, even when an EEPROM request carries more.
    const auto completed = writes.write(image, m.u16(6), m.bytes().subspan(9, n), codeTable(), *loginKey());
    if (flash) {
        const uint8_t echo[] = {m.at(6), m.at(7), n};
        answer(port, m, answerCode, echo, timing_.write, m.seq());
    } else {
        answer(port, m, answerCode, {}, timing_.write);
    }
    // EEPROM byte 0 is the bus ID: the unit answers there once its block is in.
    if (!flash && std::find(completed.begin(), completed.end(), size_t{0}) != completed.end())
        setId(setup_.eeprom[0]);
    return true;
}

// Both switching on and switching off drop partly gathered blocks and the remembered key.
void EepromReaderFirmware::configModeChanged(bool /*on*/) {
    eepromWrites_.clear();
    flashWrites_.clear();
}

} // namespace vesk::sim
