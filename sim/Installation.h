#pragma once

#include "sim/BluetoothAir.h"
#include "sim/BootloaderSetup.h"
#include "sim/Faults.h"
#include "sim/UnitFirmware.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vesk {
class IniFile;
}

namespace vesk::sim {

class Ardel2015Controller;

// What the configurator sends to tell the PC that a bus message waits for a poll.
enum class PollAgain { Four, Seven, Mix };

// The bus adapter itself.
struct ConfiguratorSetup {
    int hardware = 2;                // 1 or 2; version 2 has the line settings
    QDate firmwareDate{2024, 3, 12}; // answered to the version request
    uint8_t address = 255;           // own bus address until the PC sets it
    uint8_t setting = 0x10;          // version 2: comparator code (bits 0-4), divider (5-6)
    double lineVolts = 5.0;          // version 2: what the line measurement finds
    Bytes card;                      // last medium of its iButton reader: type code, identifier
    QString description = QStringLiteral("Vesk configurator v2");
    // Version 2: the high and low level of the data on the line (high none: lineVolts).
    std::optional<double> lineHighVolts;
    double lineLowVolts = 0.3;
    // The next n line measurements get no reply; -1: none ever does.
    int unansweredMeasurements = 0;
    // The next n resets get no reply (the configurator is still busy with the bus); -1: none ever.
    int unansweredResets = 0;
    // Its bootloader; none: the default for the hardware version.
    std::optional<BootloaderSetup> bootloader;
    // The adapter is pulled out this long after it is first opened (-1: never).
    int pullAfterMs = -1;
};

// Choices the configurator's firmware makes where the PC has to cope with either.
struct ConfiguratorBehaviour {
    PollAgain pollAgain = PollAgain::Seven;
    bool pushAcks = true;           // forward a unit's acknowledgement right after receipt 2
    bool holdPolls = false;         // a poll while an answer is awaited waits for it (4/7 first)
    bool passBadCheckBytes = false; // forward unit messages whose check byte is wrong
    int replyDelayMs = 1;           // from a frame to the configurator's reply
    int busBaud = 38400;            // bus speed: how long a message occupies the line
    int scanStepMs = 12;            // time per ID in a bus scan
    int scanProgressEvery = 8;      // IDs between progress replies 27
    int answerWindowMs = 100;       // how long a receipt or a held poll waits for the unit
    int frameTimeoutMs = 50;        // an incomplete frame is dropped after this silence
};

// The USB RFID reader adapter: speaks the configurator frames for reset, version and card,
// and sends a presented card as text.
struct UsbRfidReaderSetup {
    bool present = true;
    QString description = QStringLiteral("USB RFID Reader");
    QDate firmwareDate{2023, 9, 4};
    Bytes card;              // identifier bytes of the card to present (5 for 125 kHz)
    uint8_t cardType = 32;   // card type code in reply 23 ("RFID 125 kHz")
    int presentAfterMs = -1; // present the card this long after the adapter is opened
};

// A simulated installation: the units on the bus, the configurator, the USB RFID reader, the
// timing and the faults. Adapters built over it share it, so closing and reopening one keeps
// every unit's memory.
class Installation {
public:
    Installation();
    ~Installation();
    // Units keep pointers into their installation (fault plan, clock).
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    ConfiguratorSetup configurator;
    ConfiguratorBehaviour behaviour;
    UsbRfidReaderSetup rfidReader;
    UnitTiming unitTiming;
    FaultPlan faults;
    bool shortOnLineD = false;
    // Units' clocks start here (advancing with simulated time); none: the host's clock.
    std::optional<QDateTime> clockStart;
    // The PC's Bluetooth radio and the devices in its range.
    BluetoothAir bluetooth;
    // Ardel 2015 controllers whose own USB port is plugged into the PC ("Pristupovy system v.2").
    std::vector<Ardel2015Controller*> usbAttached;

    // Adds a unit; its images are used as given (see fillFactoryImages for fresh ones).
    UnitFirmware& add(UnitSetup setup);
    // A unit with the type's layout and factory contents.
    UnitFirmware& addFactoryUnit(int id, int type, const QByteArray& name = {});
    const std::vector<std::unique_ptr<UnitFirmware>>& units() const { return units_; }
    // The first unit answering at id, or nullptr.
    UnitFirmware* unit(int id) const;
    void applyTiming(); // hands unitTiming to every unit after it was changed

    // Faults by name: "drop-answer", "corrupt-check", "busy", "late-answer" (counted, with
    // unit=, count=, ms=, after=), "short-line-d" and "silent" (switches, with on=0 to end
    // them; silent needs unit=). Example: "busy:unit=5,ms=150,after=180".
    bool inject(const QString& setup, QString* error = nullptr);

    static std::unique_ptr<Installation> fromIni(const IniFile& ini, const QString& baseDir, QString* error);
    static std::unique_ptr<Installation> load(const QString& path, QString* error);
    // The built-in demo installation.
    static std::unique_ptr<Installation> demo();
    static QByteArray demoText();

    QByteArray factoryPassword() const;
    Bytes factoryCodeTable() const;

private:
    QDateTime clockAt(int64_t nowMs);

    std::vector<std::unique_ptr<UnitFirmware>> units_;
    std::optional<int64_t> clockBaseMs_;
};

} // namespace vesk::sim
