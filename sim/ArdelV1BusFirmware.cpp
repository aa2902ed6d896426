#include "sim/ArdelV1BusFirmware.h"

#include "cipher/Cipher.h"
#include "sim/BusCodes.h"

#include <algorithm>

namespace vesk::sim {

namespace {

// Config1 (configuration block byte 6).
constexpr size_t kConfig1 = 6;
constexpr uint8_t kCodedBit = 0x04;
constexpr uint8_t kRemoteAccessBit = 0x40;
constexpr int kAccessShift = 4;

// The last presented medium: a short command of its own, answered by a type-3 message.
constexpr uint8_t kShortLastMedium = 14;
constexpr uint8_t kLastMediumPlain = 0;
constexpr uint8_t kLastMediumEnciphered = 4;

constexpr size_t kPiece = 16;  // the configuration block travels in 16-byte pieces
constexpr size_t kRecord = 32; // cards and access records

// The remote access of Config1 bits 4-5 as a level: authorization always, records, cards, full.
constexpr uint8_t kAccessLevels[4] = {0, 1, 3, 5};

uint8_t accessBitsFor(uint8_t level) {
    return level >= 5 ? 3 : level >= 3 ? 2 : level >= 1 ? 1 : 0;
}

// A card or access record as it travels enciphered: bytes 0..15 enciphered, bytes 16..31 XORed
// with the enciphered bytes 0..15.
void encipherRecord(const CodeTable& table, const LoginKey& key, std::span<uint8_t, kRecord> r) {
    EncipherBlock(table, key, r.first(16), kThreePassSteps16);
    for (size_t k = 0; k < 16; ++k)
        r[16 + k] ^= r[k];
}

void decipherRecord(const CodeTable& table, const LoginKey& key, std::span<uint8_t, kRecord> r) {
    for (size_t k = 0; k < 16; ++k)
        r[16 + k] ^= r[k];
    DecipherBlock(table, key, r.first(16), kThreePassSteps16);
}

void appendU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

ArdelV1Controller::Options controllerOptions(const UnitSetup& setup) {
    ArdelV1Controller::Options o;
    o.maintenanceKey = setup.maintenanceKey;
    o.sampleContents = setup.sampleContents;
    if (setup.version) {
        o.firmwareDay = setup.version->day();
        o.firmwareMonth = setup.version->month();
        o.firmwareYear = setup.version->year();
    }
    return o;
}

} // namespace

ArdelV1BusFirmware::ArdelV1BusFirmware(UnitSetup setup) : UnitFirmware(std::move(setup)) {
    Bytes block = setup_.eeprom;
    block.resize(48, 0xFF);
    controller_ = std::make_shared<ArdelV1Controller>(controllerOptions(setup_), block,
                                                      std::move(setup_.memory), std::move(setup_.records));
    // The configuration block is the controller's EEPROM; the setup's image is no longer used.
    setup_.eeprom.clear();
    shareImages(controller_->flash, controller_->records);
    uint8_t& config1 = controller_->config[kConfig1];
    if (setup_.coded)
        config1 = static_cast<uint8_t>(*setup_.coded ? config1 | kCodedBit : config1 & ~kCodedBit);
    if (setup_.openLevel)
        config1 = static_cast<uint8_t>((config1 & ~(3 << kAccessShift)) | kRemoteAccessBit |
                                       accessBitsFor(*setup_.openLevel) << kAccessShift);
}

void ArdelV1BusFirmware::setId(int id) {
    controller_->config[0] = static_cast<uint8_t>(id);
}

uint8_t ArdelV1BusFirmware::openLevel() const {
    const uint8_t config1 = controller_->config[kConfig1];
    return (config1 & kRemoteAccessBit) ? kAccessLevels[(config1 >> kAccessShift) & 3] : 0;
}

bool ArdelV1BusFirmware::coded() const {
    return controller_->config[kConfig1] & kCodedBit;
}

std::optional<uint32_t> ArdelV1BusFirmware::cardCount() const {
    return static_cast<uint32_t>(controller_->cardCount());
}

bool ArdelV1BusFirmware::handleShortCommand(uint8_t command, uint8_t value, const MessageView& m,
                                            UnitPort& port) {
    if (command == kShortLastMedium) {
        lastMedium(m, port);
        return true;
    }
    if (command != kShortMemorySize)
        return UnitFirmware::handleShortCommand(command, value, m, port);
    // The card memory: 32 bytes per card slot, so that the PC's capacity (size / 32) is the
    // controller's.
    Bytes data;
    appendU32(data, static_cast<uint32_t>(controller_->capacity()) * kRecord);
    sendMessage(port, makeMessage(MsgValue, m.src(), static_cast<uint8_t>(id()), 0, command, data),
                timing_.turnaround + 1);
    return true;
}

// [3, U, src, 7, 0, 14, 0] → [3, src, ID, 24, 0, 14, status, kind, 15 identifier bytes]. Status 0
// with the 16 bytes plain; after an enciphered login status 4 with them enciphered with the login
// key (48 steps). Only with the cards level held: otherwise status 1 and nothing presented.
void ArdelV1BusFirmware::lastMedium(const MessageView& m, UnitPort& port) {
    Bytes body(16, 0);
    body[0] = controller_->lastKind;
    std::copy(controller_->lastId.begin(), controller_->lastId.end(), body.begin() + 1);
    uint8_t status = kLastMediumPlain;
    if (level() < 3) {
        status = 1;
        std::fill(body.begin(), body.end(), 0xFF);
    } else if (coded() && loginKey()) {
        EncipherBlock(codeTable(), *loginKey(), body, kThreePassSteps16);
        status = kLastMediumEnciphered;
    }
    Bytes data{status};
    data.insert(data.end(), body.begin(), body.end());
    sendMessage(port, makeMessage(MsgShort, m.src(), static_cast<uint8_t>(id()), 0, kShortLastMedium, data),
                timing_.turnaround + 1);
}

bool ArdelV1BusFirmware::handleRequest(const MessageView& m, UnitPort& port) {
    switch (m.code()) {
    case CmdRestart: {
        const bool handled = UnitFirmware::handleRequest(m, port);
        controller_->restart();
        return handled;
    }
    case CmdEepromRead:
        return inConfigMode() && readEeprom(m, port);
    case CmdEepromWrite:
        return inConfigMode() && writeEeprom(m, port);
    case CmdMemoryRead:
    case CmdRecordsRead:
        if (inConfigMode() && coded())
            return readCoded(m, port);
        break;
    case CmdMemoryWrite:
        if (inConfigMode() && coded() && m.at(10) != 0)
            return writeCoded(m, port);
        break;
    default:
        break;
    }
    return UnitFirmware::handleRequest(m, port);
}

// [.., 4, address lo, hi, n] → answer 4 [address lo, hi, n, data]. Enciphered, the block is sent
// in its three pieces enciphered with the login key; without a login key there is nothing to
// encipher with, and the controller keeps its block to itself.
bool ArdelV1BusFirmware::readEeprom(const MessageView& m, UnitPort& port) {
    Bytes block(controller_->config.begin(), controller_->config.end());
    if (coded()) {
        if (!loginKey())
            return false;
        const CodeTable table = codeTable();
        for (size_t piece = 0; piece < block.size(); piece += kPiece)
            EncipherBlock(table, *loginKey(), std::span<uint8_t>(block).subspan(piece, kPiece),
                          kThreePassSteps16);
    }
    const uint8_t n = std::min<uint8_t>(m.at(8), 245);
    Bytes data{m.at(6), m.at(7), n};
    const Bytes part = readImage(block, m.u16(6), n);
    data.insert(data.end(), part.begin(), part.end());
    answer(port, m, CmdEepromRead, data);
    return true;
}

// [.., 3, address lo, hi, n, data field] → answer 7. Enciphered, the controller takes only the
// 16-byte form at address 0: eight bytes and their code-table entries, enciphered with the login
// key; it writes the eight bytes when the entries match.
bool ArdelV1BusFirmware::writeEeprom(const MessageView& m, UnitPort& port) {
    const uint16_t address = m.u16(6);
    const uint8_t n = m.at(8);
    if (m.size() < size_t{n} + 10)
        return false;
    Bytes data(m.bytes().begin() + 9, m.bytes().begin() + 9 + n);
    if (coded() && address == 0 && n == kPiece) {
        if (!loginKey())
            return false;
        const CodeTable table = codeTable();
        DecipherBlock(table, *loginKey(), data, kThreePassSteps16);
        for (size_t k = 0; k < 8; ++k)
            if (data[8 + k] != table[data[k]])
                return false;
        data.resize(8);
    }
    // Confirmed from the old ID: byte 0 is the bus ID, and the controller answers at the new one
    // from the next message.
    answer(port, m, kAccepted, {}, timing_.write);
    auto& config = controller_->config;
    for (size_t k = 0; k < data.size() && address + k < config.size(); ++k)
        config[address + k] = data[k];
    return true;
}

bool ArdelV1BusFirmware::readCoded(const MessageView& m, UnitPort& port) {
    if (!loginKey())
        return false;
    const uint8_t code = m.code();
    const Bytes& image = code == CmdMemoryRead ? controller_->flash : controller_->records;
    const uint64_t address = m.u32(6);
    const uint8_t n = std::min<uint8_t>(m.at(10), 243);
    const CodeTable table = codeTable();
    Bytes data{m.at(6), m.at(7), m.at(8), m.at(9), n};
    for (uint64_t rec = address / kRecord * kRecord; rec < address + n; rec += kRecord) {
        Bytes r = readImage(image, static_cast<size_t>(rec), kRecord);
        encipherRecord(table, *loginKey(), std::span<uint8_t, kRecord>(r.data(), kRecord));
        for (size_t k = 0; k < kRecord; ++k)
            if (rec + k >= address && rec + k < address + n)
                data.push_back(r[k]);
    }
    answer(port, m, code, data);
    return true;
}

// Cards arrive in whole records; anything else is stored as it comes.
bool ArdelV1BusFirmware::writeCoded(const MessageView& m, UnitPort& port) {
    if (!loginKey())
        return false;
    const uint8_t n = m.at(10);
    if (m.size() != size_t{n} + 12)
        return false;
    const uint32_t address = m.u32(6);
    Bytes data(m.bytes().begin() + 11, m.bytes().begin() + 11 + n);
    if (address % kRecord == 0 && n % kRecord == 0) {
        const CodeTable table = codeTable();
        for (size_t at = 0; at < data.size(); at += kRecord)
            decipherRecord(table, *loginKey(), std::span<uint8_t, kRecord>(data.data() + at, kRecord));
    }
    writeImage(controller_->flash, address, data);
    answer(port, m, kAccepted, {}, timing_.write);
    return true;
}

bool ArdelV1BusFirmware::handleLoginMessage(const MessageView& m, UnitPort& port) {
    if (m.size() == kBlockMessage && m.at(6) == kCarriesDoorCommand) {
        doorCommand(m, port);
        return true;
    }
    // Super mode over the bus: the maintenance key in clear where the login block would be.
    if (m.size() == kBlockMessage && m.at(6) == kCarriesPassword &&
        std::equal(m.bytes().begin() + 7, m.bytes().begin() + 23, setup_.maintenanceKey.begin())) {
        grantSuperMode(true, m, port);
        return true;
    }
    return UnitFirmware::handleLoginMessage(m, port);
}

// [4, U, src, 24, 0, 17, 17, block] → [type, src, ID, 8, 0, 17, status]: status 1 when the block
// deciphers with the challenge to the firmware's tag, 0 otherwise.
void ArdelV1BusFirmware::doorCommand(const MessageView& m, UnitPort& port) {
    std::array<uint8_t, 16> block{};
    std::copy_n(m.bytes().begin() + 7, block.size(), block.begin());
    const auto key = takeChallenge();
    const auto argument = key ? controller_->acceptDoorCommand(*key, block) : std::nullopt;
    if (argument)
        controller_->doorCommand(*argument);
    const uint8_t status[] = {static_cast<uint8_t>(argument ? 1 : 0)};
    sendMessage(port,
                makeMessage(setup_.doorAnswerType, m.src(), static_cast<uint8_t>(id()), 0,
                            kCarriesDoorCommand, status),
                timing_.turnaround + 1);
}

} // namespace vesk::sim
