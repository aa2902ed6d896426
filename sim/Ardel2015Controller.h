#pragma once

#include "base/CodeTable.h"
#include "sim/UnitFirmware.h"

#include <QByteArray>
#include <QDateTime>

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
// Ardel2015BluetoothPort) hand it the same messages over a UnitPort whose direct() is true. What it
// knows about itself lives in its images: ID, name, password, remote-access level, Config1 and the
// memory type in the settings block at FLASH 256, which it reads again whenever a write to that
// page is committed.
//
// Logins, levels, the challenge, super mode and the verification block are the shared firmware's;
// this class adds where the controller takes them from (the free level by the remote-access setting,
// "Šifrovat" from Config1), what the level opens in memory (records from level 1, cards from 3, the
// code table and settings from 5, erasing the records in super mode), the paged FLASH writes, the
// enciphered memory transfers on the bus, and the commands of its own.
class Ardel2015Controller final : public UnitFirmware {
public:
    struct Options {
        bool onBus = true; // wired to the bus; off: reachable only over its own links
        bool eraseNeedsSuperMode = true;
        // Enciphered memory reads over the bus carry an 8-byte check block after the data.
        bool readCheckBlock = false;
        int prepareMs = 0; // erasing the card area; 0: the unit timing's erase time
    };

    explicit Ardel2015Controller(UnitSetup setup);
    Ardel2015Controller(UnitSetup setup, const Options& options);

    Options options;

    // --- what the settings block (FLASH 256..449) holds
    int id() const override;
    QByteArray name() const override;
    QByteArray password() const override;
    void setPassword(QByteArray password) override;
    void writeName(const QByteArray& name);
    std::span<uint8_t> settings();
    uint32_t config1() const;
    void setConfig1(uint32_t value);
    int remoteAccess() const;
    void setRemoteAccess(int value);
    int memoryType() const;
    void setMemoryType(int type); // also resizes the record memory (erased)

    // --- state
    bool superMode() const { return level() == kSuperLevel; }
    bool bluetoothOn() const { return bluetoothOn_.load(); } // read by the inquiry thread
    const QByteArray& displayText() const { return displayText_; }
    QDateTime clockAt(int64_t nowMs) const;
    int cardCapacity() const;
    std::optional<uint32_t> cardCount() const override;
    // A page written but not committed yet.
    std::optional<uint32_t> openPage() const { return pageAddress_; }

    // New firmware starts (after an update through the USB port's bootloader): cards, code table
    // and settings back to the factory's, the records kept; version the firmware's date, if given.
    void startNewFirmware(std::optional<QDate> version);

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
    void configModeChanged(bool on) override;
    void setId(int id) override;
    uint8_t openLevel() const override;
    bool coded() const override;

private:
    static constexpr uint8_t kSuperLevel = ardel2015::kLevelSuper;

    bool enterConfig(const MessageView& m, UnitPort& port);
    bool readMemory(const MessageView& m, UnitPort& port, bool recordMemory);
    bool writeMemory(const MessageView& m, UnitPort& port);
    bool eraseRecords(const MessageView& m, UnitPort& port);
    bool prepareMemory(const MessageView& m, UnitPort& port);
    bool clockMessage(const MessageView& m, UnitPort& port);
    bool setClock(const MessageView& m, UnitPort& port);
    void sendProgress(UnitPort& port, const MessageView& m, int totalMs, int steps);

    // The memory transfers of the bus are enciphered with the login key ("Šifrovat"); the direct
    // links and super mode read and write in clear.
    bool enciphered() const;
    LoginKey transferKey() const;
    bool remoteConfig() const;
    void initialiseSettings(int id);
    void loadSettings(); // the switches and the record memory the settings block asks for

    // The link of the message being handled: the free level and "Šifrovat" are the bus's.
    bool direct_ = false;
    std::optional<uint32_t> pageAddress_;
    Bytes page_;
    std::atomic<bool> bluetoothOn_{false};
    QByteArray displayText_;
    int64_t clockOffsetMs_ = 0;
};

} // namespace vesk::sim
