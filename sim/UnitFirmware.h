#pragma once

#include "base/CodeTable.h"
#include "sim/BusMessage.h"
#include "sim/MaintenanceKey.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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
    // A controller's own link (the Ardel 2015's USB port or Bluetooth) rather than the bus: there
    // the login message carries the password in clear, and the super-mode response comes without
    // the eight bytes after it. The link reaches this one unit alone, so the destination byte is
    // not looked at (the PC asks before it knows the ID).
    virtual bool direct() const { return false; }
};

// Where a unit keeps its code table, which the access recovery (bus command 46) restores.
enum class CodeTablePlace { None, Flash, Memory };

// How a controller takes the maintenance key: in clear in the login message (version 1), or as a
// response to its challenge (the others).
enum class SuperModeForm { None, KeyInClear, ChallengeResponse };

// Behaviour that differs between unit types but needs no code of its own.
struct UnitTraits {
    bool hasPassword = true;            // delivered with the factory password
    bool hasClock = false;              // answers the clock read (type 15)
    bool idChangeWithoutJumper = false; // bus command 24 works without the programming jumper
    uint8_t flashWriteAnswerCode = 14;  // answer code of FLASH writes (command 14)
    CodeTablePlace codeTable = CodeTablePlace::None;
    bool cipherLogin = false;  // the challenge (short command 3) and the enciphered login
    uint8_t passwordLevel = 0; // level the unit's own password grants by default
    SuperModeForm superMode = SuperModeForm::None;
    bool verifyBlock = false; // answers short command 26 with a block plain and enciphered
};

// A further password of a unit and the access level it grants.
struct LoginLevel {
    QByteArray password;
    uint8_t level = 0;
};

// Everything the installation says about one unit.
struct UnitSetup {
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

    // Logins (units with the enciphered login).
    uint8_t passwordLevel = 0;      // level of `password`; 0: the type's default
    std::vector<LoginLevel> logins; // further passwords with their levels
    // Level held without a login, and whether level answers carry bit 7 (verify me: the link is
    // enciphered). A version 1 controller keeps both in its configuration block; given here they
    // are written there.
    std::optional<uint8_t> openLevel;
    std::optional<bool> coded;
    SimMaintenanceKey maintenanceKey = kDefaultMaintenanceKey; // super mode (controllers)
    // Version 1 controller: cards and access records as a unit in use holds them, and the type of
    // the message that answers the enciphered door command (3 or 7).
    bool sampleContents = false;
    uint8_t doorAnswerType = 3;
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
// change; for the types with logins also the challenge (short command 3), the enciphered login
// and its levels (short command 5), super mode by response to the challenge and the Ardel 2015's
// verification block (short command 26). Unit types with commands of their own derive from it and override
// the handle*() functions, calling the base for everything they leave alone; see UnitCatalog for how a type
// is tied to its class.
class UnitFirmware {
public:
    explicit UnitFirmware(UnitSetup setup);
    virtual ~UnitFirmware() = default;
    UnitFirmware(const UnitFirmware&) = delete;
    UnitFirmware& operator=(const UnitFirmware&) = delete;

    void setEnvironment(UnitEnvironment env) { env_ = std::move(env); }
    void setTiming(const UnitTiming& timing) { timing_ = timing; }
    const UnitTiming& timing() const { return timing_; }

    // A message on the line for this unit's ID. Malformed ones are ignored, as are all while
    // the unit is silent or restarting.
    void receive(std::span<const uint8_t> msg, UnitPort& port);

    // The bus ID; a unit that keeps it in its own memory answers from there.
    virtual int id() const { return id_; }
    int type() const { return setup_.type; }
    const UnitSetup& setup() const { return setup_; }
    virtual QByteArray name() const { return setup_.name; }
    // The password that opens configuration mode (empty: none).
    virtual QByteArray password() const { return setup_.password; }
    virtual void setPassword(QByteArray password) { setup_.password = std::move(password); }
    bool inConfigMode() const { return configMode_; }
    bool loggedIn() const { return passwordOk_; }
    // The access level held now (0 without a login), without bit 7.
    uint8_t level() const;
    // The table that keys the unit's cipher: the first 256 bytes where the type keeps it.
    virtual CodeTable codeTable() const;
    // The login key: the challenge sent last, if any.
    const std::optional<LoginKey>& loginKey() const { return challenge_; }

    bool silent() const { return setup_.silent; }
    void setSilent(bool on) { setup_.silent = on; }
    bool jumper() const { return setup_.jumper; }
    void setJumper(bool on) { setup_.jumper = on; }

    // The images. A unit whose memory lives in a model it shares with another port (the version 1
    // controller) hands out that model's memory and records here, and an empty EEPROM: its
    // configuration block is in the model.
    Bytes& eeprom() { return setup_.eeprom; }
    Bytes& flash() { return setup_.flash; }
    Bytes& memory() { return *memory_; }
    Bytes& records() { return *records_; }
    Bytes& configArea() { return setup_.config; }
    const Bytes& eeprom() const { return setup_.eeprom; }
    const Bytes& flash() const { return setup_.flash; }
    const Bytes& memory() const { return *memory_; }
    const Bytes& records() const { return *records_; }
    const Bytes& configArea() const { return setup_.config; }

    // Counters for tests.
    struct Stats {
        int received = 0;  // well-formed messages for this unit
        int malformed = 0; // bad length or check byte
        int ignored = 0;   // well-formed but not understood or not allowed now
        int pageCommits = 0;
        int restarts = 0;
        int logins = 0;        // enciphered logins granted
        int refusedLogins = 0; // wrong password, stale challenge, wrong super-mode key
    };
    const Stats& stats() const { return stats_; }

protected:
    // Extension points. Each returns true when it handled the message.
    virtual bool handleMessage(const MessageView& m, UnitPort& port);
    // Type 1 requests, by command code (byte 5).
    virtual bool handleRequest(const MessageView& m, UnitPort& port);
    // Type 3 short commands: command = byte 5, value = byte 6. The acknowledgement is sent.
    virtual bool handleShortCommand(uint8_t command, uint8_t value, const MessageView& m, UnitPort& port);
    // Type 4 messages (the enciphered login, super mode); the acknowledgement is sent.
    virtual bool handleLoginMessage(const MessageView& m, UnitPort& port);
    // Number of cards for short command 18; none: the unit does not answer it.
    virtual std::optional<uint32_t> cardCount() const { return std::nullopt; }
    // Bus command 46 with the jumper set: back to the factory password and code table.
    virtual void clearAccess();
    // Configuration mode was entered or left (by command, restart or time-out).
    virtual void configModeChanged(bool /*on*/) {}
    // Level held without a login, and whether the level answers carry bit 7.
    virtual uint8_t openLevel() const { return setup_.openLevel.value_or(0); }
    virtual bool coded() const { return setup_.coded.value_or(false); }
    // The passwords the unit knows with the levels they grant, its own password first.
    std::vector<LoginLevel> passwordLevels() const;

    // An answer (type 7) to request m with the given code and data, turnaround + extraMs later.
    void answer(UnitPort& port, const MessageView& m, uint8_t code, std::span<const uint8_t> data = {},
                int extraMs = 0, uint8_t seq = 0);
    // Any message from this unit; answers go through the fault plan, acknowledgements and busy
    // messages do not.
    void sendMessage(UnitPort& port, Bytes msg, int delayMs);
    void acknowledge(UnitPort& port, const MessageView& m);
    void setConfigMode(bool on);
    virtual void setId(int id) { id_ = id; }
    QDateTime wallClock(int64_t nowMs) const;
    // The clock answer to `m`: time `t` in BCD (seconds first, weekday 0 = Sunday).
    void sendClock(const MessageView& m, UnitPort& port, const QDateTime& t);
    // A type 3 message to the PC: [3, dest, ID, 8, 0, code, value, check].
    void sendStatus(UnitPort& port, uint8_t dest, uint8_t code, uint8_t value, int extraMs = 0);
    // Takes the challenge for one authentication (a login, super mode, an enciphered command): a
    // challenge opens at most one, so a recorded message cannot be played again. Nothing when no
    // challenge is waiting.
    std::optional<LoginKey> takeChallenge();
    // Grants a level (after a login or super mode): configuration mode opens and stays open.
    void grantLevel(uint8_t level);
    // The level as the unit answers it: bit 7 set when it wants to be verified.
    uint8_t levelAnswer() const;
    // Answers a super-mode attempt: [3, dest, ID, 8, 0, 5, 90] and level 90, or refused.
    void grantSuperMode(bool ok, const MessageView& m, UnitPort& port);

    // The 32-bit memory and the record memory live elsewhere (a model the unit shares with
    // another port); the images of the setup are no longer used.
    void shareImages(Bytes& memory, Bytes& records);

    // Image access: reads past the end give 0xFF (erased memory), writes past the end are lost.
    static Bytes readImage(const Bytes& image, size_t address, size_t count);
    static void writeImage(Bytes& image, size_t address, std::span<const uint8_t> data);

    UnitSetup setup_;
    UnitTiming timing_;
    UnitEnvironment env_;
    Stats stats_;

private:
    bool handleEnterConfig(const MessageView& m, UnitPort& port);
    void sendChallenge(uint8_t value, const MessageView& m, UnitPort& port);
    void handleLogin(const MessageView& m, UnitPort& port);
    void handleDirectLogin(const MessageView& m, UnitPort& port);
    std::optional<uint8_t> levelFor(const QByteArray& block, bool randomPadding) const;
    void answerLogin(std::optional<uint8_t> level, const MessageView& m, UnitPort& port);
    void handleSuperModeResponse(const MessageView& m, UnitPort& port);
    void sendVerifyBlock(const MessageView& m, UnitPort& port);
    void handleVersion(const MessageView& m, UnitPort& port);
    void handleEepromWrite(const MessageView& m, UnitPort& port);
    void handleEraseRecords(const MessageView& m, UnitPort& port);
    bool handleClockRead(const MessageView& m, UnitPort& port);
    void restart(UnitPort& port);
    void touchConfig(int64_t now);

    int id_;
    bool configMode_ = false;
    bool passwordOk_ = false;
    uint8_t level_ = 0;
    std::optional<LoginKey> challenge_;
    bool challengeTaken_ = false;
    bool randomPadding_ = false; // the challenge was asked with value 0: the reader login
    Bytes* memory_ = &setup_.memory;
    Bytes* records_ = &setup_.records;
    int64_t lastConfigUse_ = 0;
    int64_t restartingUntil_ = 0;
};

} // namespace vesk::sim
