#include "sim/RfidFirmware.h"

#include "sim/BusCodes.h"

#include <algorithm>

namespace vesk::sim {

namespace {
constexpr size_t kPassword = 80;
constexpr size_t kName = 96;
constexpr size_t kText = 16;
constexpr size_t kLedOrder = 112;
constexpr size_t kEepromSize = 128;
constexpr uint8_t kEncipheredLevel = 2;

QByteArray textAt(const Bytes& eeprom, size_t at) {
    QByteArray out;
    for (size_t i = at; i < at + kText && i < eeprom.size() && eeprom[i] != 0; ++i)
        out.append(static_cast<char>(eeprom[i]));
    return out;
}

void putText(Bytes& eeprom, size_t at, const QByteArray& text) {
    for (size_t i = 0; i < kText && at + i < eeprom.size(); ++i)
        eeprom[at + i] =
            i < static_cast<size_t>(text.size()) ? static_cast<uint8_t>(text[static_cast<qsizetype>(i)]) : 0;
}
} // namespace

RfidFirmware::RfidFirmware(UnitSetup setup) : UnitFirmware(std::move(setup)) {}

Bytes RfidFirmware::factoryEeprom(uint8_t id, const QByteArray& password, const QByteArray& name) {
    Bytes e(kEepromSize, 0xFF);
    std::fill_n(e.begin(), kLedOrder + 3, uint8_t{0});
    e[0] = id;
    // Notify unit 1 with data for confirmation (153), 3 s relay, no automatic opening, flags 0x44
    // (exit message, emergency command), blue LED, no ciphering, plain lock, no length change or
    // replacement, sounds 17, 21, 22, 200 ms reader period, 1 s to forget a card, no enciphered
    // open target, open byte 3 with 1, full blue brightness, emergency from any unit.
    const uint8_t settings[] = {1, 153, 30, 0, 0x44, 0, 16, 0, 0, 0, 0, 17, 21, 22, 20, 10, 0, 3, 1, 255, 0};
    std::copy(std::begin(settings), std::end(settings), e.begin() + 1);
    for (uint8_t i = 0; i < 8; ++i) {
        e[24 + i] = static_cast<uint8_t>(i + 1);
        e[64 + 2 * i + 1] = 2;
    }
    putText(e, kPassword, password);
    putText(e, kName, name);
    e[kLedOrder] = 1;
    e[kLedOrder + 1] = 2;
    e[kLedOrder + 2] = 3;
    return e;
}

QByteArray RfidFirmware::password() const {
    return textAt(setup_.eeprom, kPassword);
}

void RfidFirmware::setPassword(QByteArray password) {
    putText(setup_.eeprom, kPassword, password);
}

QByteArray RfidFirmware::name() const {
    return textAt(setup_.eeprom, kName);
}

bool RfidFirmware::enciphered() const {
    return level() == kEncipheredLevel && loginKey().has_value();
}

bool RfidFirmware::handleRequest(const MessageView& m, UnitPort& port) {
    const bool memory = inConfigMode() && enciphered();
    switch (m.code()) {
    case CmdEepromRead:
        return memory ? readEnciphered(m, port, setup_.eeprom) : UnitFirmware::handleRequest(m, port);
    case CmdFlashRead:
        return memory ? readEnciphered(m, port, setup_.flash) : UnitFirmware::handleRequest(m, port);
    case CmdEepromWrite:
        return memory ? writeEnciphered(m, port, setup_.eeprom, eepromWrites_)
                      : UnitFirmware::handleRequest(m, port);
    case CmdFlashWrite:
        // The empty write that closes a FLASH write only confirms.
        return memory && m.at(8) != 0 ? writeEnciphered(m, port, setup_.flash, flashWrites_)
                                      : UnitFirmware::handleRequest(m, port);
    default:
        return UnitFirmware::handleRequest(m, port);
    }
}

// [1, U, PC, 10, seq, 4|15, addr lo, addr hi, n] -> the answer of a plain read, with the bytes of
// the enciphered view.
bool RfidFirmware::readEnciphered(const MessageView& m, UnitPort& port, const Bytes& image) {
    const uint8_t n = std::min<uint8_t>(m.at(8), 245);
    Bytes data{m.at(6), m.at(7), n};
    const Bytes part = encipheredSlice(image, m.u16(6), n, codeTable(), *loginKey());
    data.insert(data.end(), part.begin(), part.end());
    const bool flash = m.code() == CmdFlashRead;
    answer(port, m, m.code(), data, 0, flash ? m.seq() : 0);
    return true;
}

bool RfidFirmware::writeEnciphered(const MessageView& m, UnitPort& port, Bytes& image,
                                   EncipheredWrites& writes) {
    const uint8_t n = m.at(8);
    const bool flash = m.code() == CmdFlashWrite;
    // An EEPROM request carries a whole block of which the first n bytes count; a FLASH request
    // exactly n.
    if (flash ? m.size() != size_t{n} + 10 : m.size() < size_t{n} + 10)
        return false;
    const auto completed = writes.write(image, m.u16(6), m.bytes().subspan(9, n), codeTable(), *loginKey());
    if (flash) {
        const uint8_t echo[] = {m.at(6), m.at(7), n};
        answer(port, m, setup_.traits.flashWriteAnswerCode, echo, timing_.write, m.seq());
    } else {
        answer(port, m, kAccepted, {}, timing_.write);
    }
    if (!flash && std::find(completed.begin(), completed.end(), size_t{0}) != completed.end())
        setId(setup_.eeprom[0]);
    return true;
}

void RfidFirmware::configModeChanged(bool /*on*/) {
    eepromWrites_.clear();
    flashWrites_.clear();
}

} // namespace vesk::sim
