#pragma once

#include "sim/BusMessage.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>

#include <cstdint>
#include <functional>
#include <optional>

namespace vesk::sim {

class FaultPlan;
class UnitFirmware;

// How a unit is reached: the bus behind a configurator, or a controller's own port. The port
// carries the messages a unit sends and keeps its time.
class UnitPort {
public:
    virtual ~UnitPort() = default;
    virtual int64_t now() const = 0;
    // Puts msg on the line from the unit, delayMs from now at the earliest.
    virtual void transmit(UnitFirmware& from, Bytes msg, int delayMs) = 0;
    virtual void after(int delayMs, std::function<void()> action) = 0;
    // A link to this one unit alone (a controller's own USB port or Bluetooth): the destination
    // byte is not looked at, since the PC may not know the unit's ID yet.
    virtual bool pointToPoint() const { return false; }
};

// Where a unit keeps its code table, which the access recovery (bus command 46) restores.
enum class CodeTablePlace { None, Flash, Memory };

// Behaviour that differs between unit types but needs no code of its own.
struct UnitTraits {
    bool hasPassword = true;            // delivered with the factory password
    bool hasClock = false;              // answers the clock read (type 15)
    bool idChangeWithoutJumper = false; // bus command 24 works without the programming jumper
    uint8_t flashWriteAnswerCode = 14;  // answer code of FLASH writes (command 14)
    CodeTablePlace codeTable = CodeTablePlace::None;
};

// Everything the installation says about one unit.
struct UnitSpec {
    QString label; // section name in the installation file
    int id = 1;
    int type = 0;
    QByteArray name;              // one byte per character, as the unit sends it
    QByteArray password;          // empty: configuration mode needs no password
    std::optional<QDate> version; // firmware date; none: the unit has no version support
    uint8_t versionMajor = 1;     // byte 6 of the version answer
    int versionPreamble = 0;      // answers with code 20 before the one with code 21
    bool jumper = false;          // programming jumper on pins 3 and 4
    bool silent = false;
    Bytes eeprom, flash, memory, records, config;
    UnitTraits traits;
};

// Timing of a unit's firmware in milliseconds.
struct UnitTiming {
    int turnaround = 2;    // from the end of a request to the start of the answer
    int write = 5;         // an EEPROM, FLASH or memory write
    int erase = 400;       // erasing the access records (announced with a busy message)
    int restart = 100;     // silent after a restart
    int configTimeout = 0; // configuration mode ends by itself after this long idle; 0: never
};

// What a unit's firmware sees of the installation it lives in.
struct UnitEnvironment {
    FaultPlan* faults = nullptr;
    std::function<QDateTime(int64_t nowMs)> wallClock; // the units' real-time clock
    QByteArray factoryPassword;
    Bytes factoryCodeTable;
};

// The firmware of one bus unit, the part every unit type shares: type and version queries,
// name, configuration mode with the plain password, leave, restart, access recovery, EEPROM,
// FLASH, 32-bit memory, records, configuration blocks, short commands, clock read and the ID
// change. Unit types with commands of their own derive from it and override the handle*()
// functions, calling the base for everything they leave alone; see UnitCatalog for how a type
// is tied to its class.
class UnitFirmware {
public:
    explicit UnitFirmware(UnitSpec spec);
    virtual ~UnitFirmware() = default;
    UnitFirmware(const UnitFirmware&) = delete;
    UnitFirmware& operator=(const UnitFirmware&) = delete;

    void setEnvironment(UnitEnvironment env) { env_ = std::move(env); }
    void setTiming(const UnitTiming& timing) { timing_ = timing; }
    const UnitTiming& timing() const { return timing_; }

    // A message on the line for this unit's ID. Malformed ones are ignored, as are all while
    // the unit is silent or restarting.
    void receive(std::span<const uint8_t> msg, UnitPort& port);

    int id() const { return id_; }
    int type() const { return spec_.type; }
    const UnitSpec& spec() const { return spec_; }
    const QByteArray& name() const { return spec_.name; }
    const QByteArray& password() const { return spec_.password; }
    void setPassword(QByteArray password) { spec_.password = std::move(password); }
    bool inConfigMode() const { return configMode_; }
    bool loggedIn() const { return passwordOk_; }

    bool silent() const { return spec_.silent; }
    void setSilent(bool on) { spec_.silent = on; }
    bool jumper() const { return spec_.jumper; }
    void setJumper(bool on) { spec_.jumper = on; }

    Bytes& eeprom() { return spec_.eeprom; }
    Bytes& flash() { return spec_.flash; }
    Bytes& memory() { return spec_.memory; }
    Bytes& records() { return spec_.records; }
    Bytes& configArea() { return spec_.config; }
    const Bytes& eeprom() const { return spec_.eeprom; }
    const Bytes& flash() const { return spec_.flash; }
    const Bytes& memory() const { return spec_.memory; }
    const Bytes& records() const { return spec_.records; }
    const Bytes& configArea() const { return spec_.config; }

    // Counters for tests.
    struct Stats {
        int received = 0;  // well-formed messages for this unit
        int malformed = 0; // bad length or check byte
        int ignored = 0;   // well-formed but not understood or not allowed now
        int pageCommits = 0;
        int restarts = 0;
    };
    const Stats& stats() const { return stats_; }

protected:
    // Extension points. Each returns true when it handled the message.
    virtual bool handleMessage(const MessageView& m, UnitPort& port);
    // Type 1 requests, by command code (byte 5).
    virtual bool handleRequest(const MessageView& m, UnitPort& port);
    // Type 3 short commands: command = byte 5, value = byte 6. The acknowledgement is sent.
    virtual bool handleShortCommand(uint8_t command, uint8_t value, const MessageView& m, UnitPort& port);
    // Type 4 messages (the enciphered login); the acknowledgement is sent.
    virtual bool handleLoginMessage(const MessageView&, UnitPort&) { return false; }
    // Number of cards for short command 18; none: the unit does not answer it.
    virtual std::optional<uint32_t> cardCount() const { return std::nullopt; }
    // Bus command 46 with the jumper set: back to the factory password and code table.
    virtual void clearAccess();
    // Configuration mode was entered or left (by command, restart or time-out).
    virtual void configModeChanged(bool /*on*/) {}

    // An answer (type 7) to request m with the given code and data, turnaround + extraMs later.
    void answer(UnitPort& port, const MessageView& m, uint8_t code, std::span<const uint8_t> data = {},
                int extraMs = 0, uint8_t seq = 0);
    // Any message from this unit; answers go through the fault plan, acknowledgements and busy
    // messages do not.
    void sendMessage(UnitPort& port, Bytes msg, int delayMs);
    void acknowledge(UnitPort& port, const MessageView& m);
    void setConfigMode(bool on);
    void setId(int id) { id_ = id; }
    QDateTime wallClock(int64_t nowMs) const;

    // Image access: reads past the end give 0xFF (erased memory), writes past the end are lost.
    static Bytes readImage(const Bytes& image, size_t address, size_t count);
    static void writeImage(Bytes& image, size_t address, std::span<const uint8_t> data);

    UnitSpec spec_;
    UnitTiming timing_;
    UnitEnvironment env_;
    Stats stats_;

private:
    bool handleEnterConfig(const MessageView& m, UnitPort& port);
    void handleVersion(const MessageView& m, UnitPort& port);
    void handleEepromWrite(const MessageView& m, UnitPort& port);
    void handleEraseRecords(const MessageView& m, UnitPort& port);
    bool handleClockRead(const MessageView& m, UnitPort& port);
    void restart(UnitPort& port);
    void touchConfig(int64_t now);

    int id_;
    bool configMode_ = false;
    bool passwordOk_ = false;
    int64_t lastConfigUse_ = 0;
    int64_t restartingUntil_ = 0;
};

} // namespace vesk::sim
