#pragma once

#include "sim/EepromReaderFirmware.h"

#include <QString>

#include <optional>
#include <vector>

namespace vesk::sim {

// What the pin test of a reader interface can find on one pin (the code it answers).
enum class PinFaultKind : uint8_t {
    ShortToGround = 1,
    ShortToVcc = 2,
    ShortToPin = 3, // with the other pin
    NoVoltage = 4,  // testing the pin leaves the other pin without voltage
    Failure = 5,
    LeakToGround = 6, // through a resistor
};

struct PinFault {
    PinFaultKind kind = PinFaultKind::ShortToGround;
    uint8_t pin = 0;
    uint8_t otherPin = 0;
};

// "short:4-7", "gnd:3", "vcc:2", "novoltage:5-6", "failure:8", "leak:9"; nothing for bad text.
std::optional<PinFault> parsePinFault(const QString& text);

// The reader interface (type 55). EEPROM 0..95: its bus ID, settings, byte order, password
// (64..79) and name (80..95), which are what it logs in with and answers to the name request;
// FLASH 0..255: its code table. Beyond what every such reader does (EepromReaderFirmware):
// - Service requests (command 12, in configuration mode), byte 6 the sub-command: 3 the pin test
//   (answer [3, pin, result, other pin], the lowest faulty pin, result 0 when none), 4 and 5 the
//   serial ports at 5 V and at RS232 levels ([n, 0] with the loopback plugged in, [n, 1] without),
//   6 the piezo ([6]).
// - Short command 128 with value 1 switches the relay for its relay time (EEPROM 5, tenths of a
//   second), in any mode, unless the lock needs enciphered commands (EEPROM 17 not 0).
class ReaderInterfaceFirmware final : public EepromReaderFirmware {
public:
    explicit ReaderInterfaceFirmware(UnitSetup setup);

    // The factory EEPROM of a fresh unit with that ID, password and name.
    static Bytes factoryEeprom(uint8_t id, const QByteArray& password, const QByteArray& name);

    // The hardware the self-tests see.
    std::vector<PinFault> pinFaults;
    bool serialLoopback5V = true;
    bool serialLoopbackRS232 = true;

    struct Hardware {
        int piezoTests = 0;
        int relaySwitches = 0;
        int64_t relayOffAt = -1; // the relay is on until then
    };
    const Hardware& hardware() const { return hardware_; }
    bool relayOn(int64_t nowMs) const { return nowMs < hardware_.relayOffAt; }

protected:
    bool handleRequest(const MessageView& m, UnitPort& port) override;
    bool handleShortCommand(uint8_t command, uint8_t value, const MessageView& m, UnitPort& port) override;

private:
    bool handleService(const MessageView& m, UnitPort& port);
    void pinTest(const MessageView& m, UnitPort& port);

    Hardware hardware_;
};

} // namespace vesk::sim
