#include "sim/ReaderInterfaceFirmware.h"

#include "sim/BusCodes.h"

#include <QStringList>

#include <algorithm>

namespace vesk::sim {

namespace {
// The short command that switches the relay.
constexpr uint8_t kRelay = 128;

// Service sub-commands.
constexpr uint8_t kPinTest = 3;
constexpr uint8_t kSerial5V = 4;
constexpr uint8_t kSerialRS232 = 5;
constexpr uint8_t kPiezo = 6;
constexpr int kTestMs = 20; // a self-test takes this long before the answer

// EEPROM layout.
constexpr size_t kRelayTime = 5;
constexpr size_t kLockAccess = 17;
constexpr size_t kPassword = 64;
constexpr size_t kName = 80;
constexpr size_t kText = 16;
constexpr size_t kEepromSize = 96;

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

// The pin a fault is found at when the test walks the pins upwards, and the other pin it names.
std::pair<uint8_t, uint8_t> reportedPins(const PinFault& f) {
    if (f.kind == PinFaultKind::ShortToPin)
        return {std::min(f.pin, f.otherPin), std::max(f.pin, f.otherPin)};
    return {f.pin, f.otherPin};
}
} // namespace

std::optional<PinFault> parsePinFault(const QString& text) {
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    const QString kind = parts[0].trimmed().toLower();
    const QStringList pins = parts[1].split(u'-');
    struct Kind {
        const char* name;
        PinFaultKind kind;
        bool twoPins;
    };
    static const Kind kinds[] = {
        {"gnd", PinFaultKind::ShortToGround, false}, {"vcc", PinFaultKind::ShortToVcc, false},
        {"short", PinFaultKind::ShortToPin, true},   {"novoltage", PinFaultKind::NoVoltage, true},
        {"failure", PinFaultKind::Failure, false},   {"leak", PinFaultKind::LeakToGround, false},
    };
    for (const Kind& k : kinds) {
        if (kind != QLatin1String(k.name) || pins.size() != (k.twoPins ? 2 : 1))
            continue;
        PinFault fault{k.kind, 0, 0};
        bool ok = true;
        const int pin = pins[0].trimmed().toInt(&ok);
        if (!ok || pin < 1 || pin > 255)
            return std::nullopt;
        fault.pin = static_cast<uint8_t>(pin);
        if (k.twoPins) {
            const int other = pins[1].trimmed().toInt(&ok);
            if (!ok || other < 1 || other > 255 || other == pin)
                return std::nullopt;
            fault.otherPin = static_cast<uint8_t>(other);
        }
        return fault;
    }
    return std::nullopt;
}

ReaderInterfaceFirmware::ReaderInterfaceFirmware(UnitSetup setup) : UnitFirmware(std::move(setup)) {}

Bytes ReaderInterfaceFirmware::factoryEeprom(uint8_t id, const QByteArray& password, const QByteArray& name) {
    Bytes e(kEepromSize, 0);
    e[0] = id;
    // Settings 1..18: notify nobody, Wiegand26, no options, no automatic opening, 3 s relay, sounds
    // 17, 21, 22, green LED, pull-ups on both lines, piezo on P, 5 ms reader limit, 0.5 ms next
    // bit, no replacement or length change, no ciphering, plain lock access, card messages (136).
    const uint8_t settings[] = {0, 1, 0, 0, 30, 17, 21, 22, 2, 3, 0, 5, 30, 0, 0, 0, 0, 136};
    std::copy(std::begin(settings), std::end(settings), e.begin() + 1);
    // 9600 Bd (÷ 100), no keypad digits, 3 s keypad time-out, 3 s LED time.
    e[19] = 96;
    e[20] = 0;
    e[21] = 0;
    e[22] = 30;
    e[23] = 30;
    for (uint8_t i = 0; i < 32; ++i)
        e[32 + i] = static_cast<uint8_t>(i + 1);
    putText(e, kPassword, password);
    putText(e, kName, name);
    return e;
}

QByteArray ReaderInterfaceFirmware::password() const {
    return textAt(setup_.eeprom, kPassword);
}

void ReaderInterfaceFirmware::setPassword(QByteArray password) {
    putText(setup_.eeprom, kPassword, password);
}

QByteArray ReaderInterfaceFirmware::name() const {
    return textAt(setup_.eeprom, kName);
}

bool ReaderInterfaceFirmware::enciphered() const {
    return level() == kEncipheredLevel && loginKey().has_value();
}

bool ReaderInterfaceFirmware::handleRequest(const MessageView& m, UnitPort& port) {
    const bool memory = inConfigMode() && enciphered();
    switch (m.code()) {
    case CmdPassThrough:
        return inConfigMode() && handleService(m, port);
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
bool ReaderInterfaceFirmware::readEnciphered(const MessageView& m, UnitPort& port, const Bytes& image) {
    const uint8_t n = std::min<uint8_t>(m.at(8), 245);
    Bytes data{m.at(6), m.at(7), n};
    const Bytes part = encipheredSlice(image, m.u16(6), n, codeTable(), *loginKey());
    data.insert(data.end(), part.begin(), part.end());
    const bool flash = m.code() == CmdFlashRead;
    answer(port, m, m.code(), data, 0, flash ? m.seq() : 0);
    return true;
}

bool ReaderInterfaceFirmware::writeEnciphered(const MessageView& m, UnitPort& port, Bytes& image,
                                              EncipheredWrites& writes, uint8_t answerCode) {
    const uint8_t n = m.at(8);
    const bool flash = m.code() == CmdFlashWrite;
    // An EEPROM request carries a whole block of which the first n bytes count; a FLASH request
    // exactly n.
    if (flash ? m.size() != size_t{n} + 10 : m.size() < size_t{n} + 10)
        return false;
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

bool ReaderInterfaceFirmware::handleService(const MessageView& m, UnitPort& port) {
    switch (m.at(6)) {
    case kPinTest:
        pinTest(m, port);
        return true;
    case kSerial5V:
    case kSerialRS232: {
        const bool plugged = m.at(6) == kSerial5V ? serialLoopback5V : serialLoopbackRS232;
        const uint8_t data[] = {m.at(6), static_cast<uint8_t>(plugged ? 0 : 1)};
        answer(port, m, CmdPassThrough, data, kTestMs);
        return true;
    }
    case kPiezo: {
        ++hardware_.piezoTests;
        const uint8_t data[] = {kPiezo};
        answer(port, m, CmdPassThrough, data, kTestMs);
        return true;
    }
    default:
        return false;
    }
}

void ReaderInterfaceFirmware::pinTest(const MessageView& m, UnitPort& port) {
    const PinFault* found = nullptr;
    for (const PinFault& f : pinFaults)
        if (!found || reportedPins(f).first < reportedPins(*found).first)
            found = &f;
    uint8_t data[] = {kPinTest, 0, 0, 0};
    if (found) {
        const auto [pin, other] = reportedPins(*found);
        data[1] = pin;
        data[2] = static_cast<uint8_t>(found->kind);
        data[3] = other;
    }
    answer(port, m, CmdPassThrough, data, kTestMs);
}

bool ReaderInterfaceFirmware::handleShortCommand(uint8_t command, uint8_t value, const MessageView& m,
                                                 UnitPort& port) {
    if (command != kRelay)
        return UnitFirmware::handleShortCommand(command, value, m, port);
    const Bytes& e = setup_.eeprom;
    if (value != 1 || e.size() <= kLockAccess || e[kLockAccess] != 0)
        return false;
    ++hardware_.relaySwitches;
    hardware_.relayOffAt = port.now() + int64_t{e[kRelayTime]} * 100;
    return true;
}

void ReaderInterfaceFirmware::configModeChanged(bool /*on*/) {
    eepromWrites_.clear();
    flashWrites_.clear();
}

} // namespace vesk::sim
