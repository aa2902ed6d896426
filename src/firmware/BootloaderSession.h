#pragma once

#include "firmware/IntelHex.h"
#include "base/Interaction.h"
#include "link/Link.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

// The reply the firmware gives to its restart command: when it reaches the PC only after the
// purge that should have dropped it, it comes before the greeting and is skipped.
struct RestartReply {
    uint8_t first = 0;
    int length = 0; // 0: none expected
};

// What the three bootloader conversations share: raw writes and byte waits on the link, the
// greeting, the identification, and the progress window, which is hidden again however the
// conversation ends.
class BootloaderSession {
public:
    BootloaderSession(Link& link, Interaction& ui);
    ~BootloaderSession();
    BootloaderSession(const BootloaderSession&) = delete;
    BootloaderSession& operator=(const BootloaderSession&) = delete;

    Link& link() const { return link_; }
    Progress& progress() const { return progress_; }

    // False when the adapter did not take the bytes.
    bool send(std::span<const uint8_t> bytes);
    bool send(std::initializer_list<uint8_t> bytes) { return send(std::span(bytes.begin(), bytes.size())); }
    bool sendText(const char* text);
    // [4, a3, a2, a1, a0]: where the next blocks go, most significant byte first.
    bool sendAddress(uint32_t address);
    // [5, block]: one block of the image.
    bool sendBlock(std::span<const uint8_t> block);

    std::optional<uint8_t> waitByte(int budgetMs);
    // Whatever arrives within the budget, at most n bytes.
    std::vector<uint8_t> readUpTo(int n, int budgetMs);

    bool linkFailed() const { return !link_.error().isEmpty(); }
    // The message for a link that failed during the update.
    QString linkFailure() const;

    // "BOOTLDR" after the device was told to restart, then the progress window for the greeting
    // and up to rounds × 100 ms for its first byte (a hidden window ends the wait). Empty when
    // the bootloader answered 1, else what went wrong.
    QString wake(int rounds, RestartReply restartReply = {});
    // Empty when the greeting is 1 (bootloader ready), else what it means.
    static QString greetingProblem(std::optional<uint8_t> greeting);
    // [3], 20 ms, then the name the bootloader gives. Empty when it is `expected`; otherwise the
    // message ([255] is sent first when a wrong name came: the bootloader starts the firmware it
    // has). `silence` is the message for no answer at all; empty: a wrong name.
    QString identify(const QString& expected, const QString& silence = {});
    // Empty when `answer` names the expected device; otherwise [255] is sent and the message
    // ("Zařízení není " + quoted name + ", odpověď:" + answer) is returned.
    QString checkIdentity(std::span<const uint8_t> answer, const QString& expected, bool quoted);

    // The block-loop gauge: caption, 0 of count.
    void startBlocks(uint32_t count);
    bool stopped() const { return !progress_.shown(); }
    // Empty when the one byte that answers a write came and is `expected`; otherwise the link's
    // failure, `silence`, or "Chybná odpověď při zápisu do paměti:" + value.
    QString acknowledged(uint8_t expected, const QString& silence);
    // [4, start address], then [5, block] for blocks first..last of the image, each acknowledged
    // with 5 within 100 ms. noAnswer + the block's byte address (6 hexadecimal digits) is the
    // message for a block without answer. The gauge moves on by one per block.
    QString writeBlocks(const FirmwareImage& image, uint32_t first, uint32_t last, uint32_t blockSize,
                        uint32_t startAddress, const QString& noAnswer);
    // [255]: the bootloader starts the new firmware.
    QString leave();

private:
    Link& link_;
    Progress& progress_;
    uint32_t blocksDone_ = 0;
};

// "0x" numbers in messages: upper-case, at least `digits` digits.
QString HexText(uint64_t value, int digits);
// Bytes a device sent, as text for a message (Latin-1): control characters become '.', so nothing
// a device sends can steer the terminal veskctl prints to.
QString DeviceText(std::span<const uint8_t> bytes);

} // namespace vesk
