/*
 * Simulates the reader interface on top of EepromReaderFirmware, which gets the password and name
 * offsets. This class adds the service self-tests and the relay short command. The self-tests
 * answer from the public hardware fields, which are set beforehand, such as pinFaults and the
 * serial loopbacks. Piezo tests and relay switches leave counts in Hardware. parsePinFault turns
 * text into entries for pinFaults.
 */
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
constexpr size_t kEepromSize = 96;

// The pin a fault is found at when the test walks the pins upwards, and the other pin it names.
std::pair<uint8_t, uint8_t> reportedPins(const PinFault& f) {
    // Walking the pins upwards finds a short at the lower of its two pins, so "short:7-4" is
    // reported as pin 4 with other pin 7.
    if (f.kind == PinFaultKind::ShortToPin)
        return {std::min(f.pin, f.otherPin), std::max(f.pin, f.otherPin)};
    return {f.pin, f.otherPin};
}
} // namespace

std::optional<PinFault> parsePinFault(const QString& text) {
    // Exactly one colon is allowed, so "short:4:7" splits into three parts and gives nothing.
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    // The kind matches regardless of case and surrounding spaces.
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
        // An entry whose pin count differs is skipped, so "gnd:3-4" matches no entry and gives
        // nothing.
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
            // Both pins must lie in 1..255 and differ, so "short:4-4" gives nothing.
            if (!ok || other < 1 || other > 255 || other == pin)
                return std::nullopt;
            fault.otherPin = static_cast<uint8_t>(other);
        }
        return fault;
    }
    return std::nullopt;
}

ReaderInterfaceFirmware::ReaderInterfaceFirmware(UnitSetup setup)
    : EepromReaderFirmware(std::move(setup), kPassword, kName) {}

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
    // Bytes 32..63 start as 1 to 32.
    for (uint8_t i = 0; i < 32; ++i)
        e[32 + i] = static_cast<uint8_t>(i + 1);
    putText(e, kPassword, password);
    putText(e, kName, name);
    return e;
}

bool ReaderInterfaceFirmware::handleRequest(const MessageView& m, UnitPort& port) {
    // Service requests outside configuration mode are refused with false, and every other code
    // goes to EepromReaderFirmware.
    if (m.code() == CmdPassThrough)
        return inConfigMode() && handleService(m, port);
    return EepromReaderFirmware::handleRequest(m, port);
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
        // Each piezo request adds one to piezoTests and is answered with [6] after 20 ms.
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
    // Only a strictly lower reported pin replaces the current pick, so on a tie the earlier entry
    // wins. Example: "gnd:5" and "short:7-4" answer [3, 4, 3, 7], and an empty list answers [3, 0,
    // 0, 0].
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
    // Other short commands go straight to UnitFirmware, past EepromReaderFirmware.
    if (command != kRelay)
        return UnitFirmware::handleShortCommand(command, value, m, port);
    const Bytes& e = setup_.eeprom;
    // Refused with false for any value but 1, for an EEPROM too short to hold byte 17, or when
    // that byte is not 0.
    if (value != 1 || e.size() <= kLockAccess || e[kLockAccess] != 0)
        return false;
    ++hardware_.relaySwitches;
    // The relay time counts tenths of a second, so the factory 30 keeps the relay on until now +
    // 3000 ms. A repeat while the relay is on restarts the time from now.
    hardware_.relayOffAt = port.now() + int64_t{e[kRelayTime]} * 100;
    return true;
}

} // namespace vesk::sim
