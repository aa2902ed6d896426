#pragma once

#include "readers/CodeTable.h"
#include "sim/MaintenanceKey.h"
#include "sim/UnitFirmware.h"

#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>

#include <atomic>
#include <cstdint>
#include <optional>

namespace vesk::sim {

// Where the version 2 controller keeps things. Its FLASH (the unit's 32-bit "memory" image) holds
// the code table and the settings block in its first 1 KiB page and the card table from 1024; the
// access records live in a separate external memory whose size the memory type gives.
namespace ardel2015 {
inline constexpr uint32_t kCodeTableAddress = 0;
inline constexpr uint32_t kSettingsAddress = 256;
inline constexpr size_t kSettingsSize = 194;
inline constexpr uint32_t kCardsAddress = 1024;
inline constexpr uint32_t kPageSize = 1024;
inline constexpr size_t kSlotSize = 32; // a card or an access record

// Offsets in the settings block.
inline constexpr size_t kDevId = 0;
inline constexpr size_t kConfig1 = 11;
inline constexpr size_t kRemoteAccess = 19;
inline constexpr size_t kPassword = 20; // 16 bytes, zero-padded
inline constexpr size_t kName = 36;     // 32 bytes, zero-padded
inline constexpr size_t kBtPin = 70;    // 9 bytes
inline constexpr size_t kMemoryType = 107;

// Config1 bits the firmware acts on.
inline constexpr uint32_t kCoded = 1u << 2;        // bus traffic enciphered
inline constexpr uint32_t kRemoteConfig = 1u << 4; // configuration through the configurator allowed
inline constexpr uint32_t kBluetoothOn = 1u << 8;
inline constexpr uint32_t kBluetoothVisible = 1u << 9;
inline constexpr uint32_t kBluetoothConfig = 1u << 10;

// Record memory by memory type: 0 (24FC512) and 4 (unspecified) 64 KiB, 1 128 KiB, 2 256 KiB,
// 3 512 KiB.
size_t recordMemorySize(int memoryType);

// Access levels.
inline constexpr int kLevelRead = 1;
inline constexpr int kLevelCards = 3;
inline constexpr int kLevelFull = 5;
inline constexpr int kLevelSuper = 90;
inline constexpr uint8_t kVerifyBit = 0x80;
} // namespace ardel2015

// An Ardel 2015 door controller: one state, whichever way it is reached. On the bus it is a unit of
// type 50 like any other; its own USB port and its Bluetooth module (Ardel2015UsbPort,
// Ardel2015BluetoothPort) hand it the same messages over a point-to-point UnitPort. Everything it
// knows about itself lives in its images: ID, name, password, remote-access level, Config1 and the
// memory type in the settings block at FLASH 256, which it reads again whenever a write to that
// page is committed.
//
// Access: configuration mode opens the memory commands; the access level decides what they may
// touch (records from level 1, cards from 3, the code table and settings from 5, erasing the
// records in super mode). The level is the better of the login and the free level (5 without a
// password, else by the remote-access setting 0..3: 0, 1, 3, 5). Logins: the password enciphered
// with the code table and the last challenge (bus), the password in clear (direct links, which may
// also send it enciphered), the maintenance-key response to the challenge (super mode, 90).
class Ardel2015Controller final : public UnitFirmware {
public:
    struct Options {
        bool onBus = true; // wired to the bus; off: reachable only over its own links
        MaintenanceKeyBytes maintenanceKey = kSimMaintenanceKey;
        bool eraseNeedsSuperMode = true;
        // Enciphered memory reads over the bus carry an 8-byte check block after the data.
        bool readCheckBlock = false;
        int prepareMs = 0;       // erasing the card area; 0: the unit timing's erase time
        uint32_t randomSeed = 0; // challenges and fillers; 0: random
    };

    explicit Ardel2015Controller(UnitSpec spec);
    Ardel2015Controller(UnitSpec spec, const Options& options);

    Options options;

    // --- settings block (FLASH 256..449)
    std::span<uint8_t> settings();
    uint32_t config1() const;
    void setConfig1(uint32_t value);
    int remoteAccess() const;
    void setRemoteAccess(int value);
    int memoryType() const;
    void setMemoryType(int type); // also resizes the record memory (erased)
    void writePassword(const QByteArray& password);
    void writeName(const QByteArray& name);
    CodeTable codeTable() const;

    // --- state
    // The level as short command 5 reports it over the given kind of link (with the verification
    // bit on an enciphered bus link).
    uint8_t levelByte(bool direct) const;
    bool superMode() const { return superMode_; }
    bool bluetoothOn() const { return bluetoothOn_.load(); } // read by the inquiry thread
    const QByteArray& displayText() const { return displayText_; }
    std::optional<LoginKey> loginKey() const { return loginKey_; }
    QDateTime clockAt(int64_t nowMs) const;
    int cardCapacity() const;
    std::optional<uint32_t> cardCount() const override;
    // A page written but not committed yet.
    std::optional<uint32_t> openPage() const { return pageAddress_; }

    // --- contents, as a controller in use would hold them
    void setCard(int index, uint8_t access, uint8_t type, const QByteArray& id, const QByteArray& name);
    void setRecord(int index, uint8_t event, uint8_t reader, const QDateTime& when, uint8_t cardType,
                   const QByteArray& id, const QByteArray& text);
    void fillSampleContents();

protected:
    bool handleMessage(const MessageView& m, UnitPort& port) override;
    bool handleRequest(const MessageView& m, UnitPort& port) override;
    bool handleShortCommand(uint8_t command, uint8_t value, const MessageView& m, UnitPort& port) override;
    bool handleLoginMessage(const MessageView& m, UnitPort& port) override;
    void clearAccess() override;
    void configModeChanged(bool on) override;

private:
    bool enterConfig(const MessageView& m, UnitPort& port);
    bool readMemory(const MessageView& m, UnitPort& port, bool records);
    bool writeMemory(const MessageView& m, UnitPort& port);
    bool eraseRecords(const MessageView& m, UnitPort& port);
    bool prepareMemory(const MessageView& m, UnitPort& port);
    bool clockMessage(const MessageView& m, UnitPort& port);
    bool setClock(const MessageView& m, UnitPort& port);
    void login(const MessageView& m, UnitPort& port, std::span<const uint8_t> block, bool superForm);
    void sendProgress(UnitPort& port, const MessageView& m, int totalMs, int steps);

    int freeLevel(bool direct) const;
    int level(bool direct) const; // low 7 bits
    bool enciphered(bool direct) const;
    void initialiseSettings();
    void loadSettings(); // ID, name, password and switches from the settings block
    std::array<uint8_t, 16> passwordBlock() const;
    std::array<uint8_t, 16> superResponse(const LoginKey& challenge) const;
    LoginKey newChallenge();

    int level_ = 0;
    bool superMode_ = false;
    std::optional<LoginKey> challenge_; // sent and not yet answered
    std::optional<LoginKey> loginKey_;  // the last challenge: keys the enciphered transfers
    std::optional<uint32_t> pageAddress_;
    Bytes page_;
    std::atomic<bool> bluetoothOn_{false};
    QByteArray displayText_;
    int64_t clockOffsetMs_ = 0;
    QRandomGenerator rng_;
};

} // namespace vesk::sim
