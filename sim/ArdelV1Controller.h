#pragma once

#include "base/CodeTable.h"
#include "sim/MaintenanceKey.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vesk::sim {

// The memory and firmware rules of a simulated version 1 door controller, whichever way it is
// reached: its own USB port (ArdelV1UsbPort) and the bus (ArdelV1BusFirmware) drive the same
// object, so a change made over one is seen over the other. Memory layout as the controller keeps
// it: a 48-byte configuration block in EEPROM (byte 0 its bus ID, 16..31 the password, 32..47 the
// name); in FLASH the 256-byte code table at address 0 followed by the card table (32-byte
// records, type 255 ends it); a separate record memory of 65536 bytes (2048 access records, type
// 255 = empty slot).
class ArdelV1Controller {
public:
    struct Options {
        int capacity = 1000; // card slots
        int firmwareDay = 15, firmwareMonth = 10, firmwareYear = 2014;
        QDateTime clockStart = QDateTime(QDate(2024, 5, 17), QTime(8, 30, 0));
        // The key that "SuperMode.txt" must hold. A simulator setting, not a key of the program.
        SimMaintenanceKey maintenanceKey = kDefaultMaintenanceKey;
        bool sampleContents = true; // a few cards and access records, as a unit in use would hold
    };

    ArdelV1Controller();
    explicit ArdelV1Controller(const Options& options);
    // A controller with the given memory; the capacity follows from the FLASH size (the code table,
    // then 32 bytes per card). Options.capacity is not used.
    ArdelV1Controller(const Options& options, std::span<const uint8_t> configBlock,
                      std::vector<uint8_t> flash, std::vector<uint8_t> records);
    ArdelV1Controller(const ArdelV1Controller&) = delete;
    ArdelV1Controller& operator=(const ArdelV1Controller&) = delete;

    // The configuration block of a new controller: unit ID, lock 3 s, proximity 20/15/5, backlight
    // 30 s, flags 123 and 3 (open remote access, not enciphered), two cards that cannot be deleted
    // at the keypad, the password (empty: none) and the name.
    static std::array<uint8_t, 48> factoryConfig(uint8_t id, const QByteArray& password,
                                                 const QByteArray& name);

    // The first line of a "SuperMode.txt" that holds the maintenance key.
    QString maintenanceKeyText() const;

    // --- configuration mode: granted by the password, super mode or a master card at the reader
    bool configMode() const { return configMode_ || superMode_; }
    bool superMode() const { return superMode_; }
    // The password is bytes 16..31 of the configuration block; a first byte of 255 means none.
    bool unlock(std::span<const uint8_t, 16> password);
    bool enterSuperMode(std::span<const uint8_t, 16> key);
    void presentMasterCard() { configMode_ = true; }
    void endConfig();
    void restart();

    // --- memory
    std::array<uint8_t, 48> config{};
    std::vector<uint8_t> flash;   // code table, then the card table
    std::vector<uint8_t> records; // 65536 bytes
    int capacity() const { return capacity_; }
    CodeTable codeTable() const;
    void setCodeTable(const CodeTable& table);
    std::span<uint8_t> cardSlot(int index); // empty span past the capacity
    int cardCount() const;
    void eraseCards();
    bool appendCard(std::span<const uint8_t, 32> record); // false when the table is full
    void eraseRecords();
    void setPassword(const QByteArray& password); // up to 16 bytes; empty: none
    QByteArray password() const;                  // empty: none
    QByteArray name() const;                      // bytes 32..47 up to the first zero
    void setCard(int index, uint8_t type, const QByteArray& id, const QByteArray& name);
    void setRecord(int index, uint8_t event, const QDateTime& when, const QByteArray& id,
                   const QByteArray& name);

    // --- clock: runs with the simulation time
    QDateTime clockAt(int64_t nowMs) const;
    void setClock(const QDateTime& t, int64_t nowMs);

    // --- the medium presented last (kind 0 card, 2 iButton; 255 none yet)
    uint8_t lastKind = 255;
    std::array<uint8_t, 15> lastId{};
    void presentCard(uint8_t kind, const QByteArray& id);

    // --- proximity sensor: a slow triangle wave between 0 and the measuring time
    int proximityAt(int64_t nowMs) const;

    // --- the enciphered door command that arrives over the bus: the argument when the block
    // deciphers with the login key to the firmware's tag, else nothing.
    std::optional<uint8_t> acceptDoorCommand(const LoginKey& loginKey,
                                             std::span<const uint8_t, 16> block) const;
    LoginKey newChallenge() const;

    // What the door command does: argument 1 holds the door open until argument 8 releases it;
    // others open it once.
    void doorCommand(uint8_t argument);

    int firmwareDay, firmwareMonth, firmwareYear;
    QString displayText;
    int doorOpenings = 0;
    bool doorHeldOpen = false;

private:
    void fillSampleContents();

    Options options_;
    int capacity_;
    bool configMode_ = false;
    bool superMode_ = false;
    int writeSlot_ = 0;
    QDateTime clockBase_;
    int64_t clockBaseMs_ = 0;
};

} // namespace vesk::sim
