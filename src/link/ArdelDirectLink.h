#pragma once

#include "link/BusMessage.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

class Bus;
class Interaction;
class Link;

// Bluetooth text framing of a bus message: "Message:" + two upper-case hexadecimal digits per
// byte + "\r\n".
namespace ardeltext {
using textframe::kPrefix;
using textframe::kPrefixLength;
// What a receive over Bluetooth may take beyond the caller's time-out: the radio adds latency.
inline constexpr int kExtraBudgetMs = 1200;

std::vector<uint8_t> Encode(std::span<const uint8_t> message);
// Decodes hexadecimal text (digits 0-9, A-F, a-f) into out; false at the first bad digit.
bool DecodeHex(std::span<const uint8_t> text, std::span<uint8_t> out);
} // namespace ardeltext

// The controller's name and ID as it reports them; id 0 when it did not answer.
struct ArdelIdentity {
    int id = 0;
    QString name;
};

// One 32-byte slot of the controller's card or record area.
struct ArdelSlot {
    int index = 0;
    uint32_t address = 0;
    std::vector<uint8_t> bytes; // the data the answer held, at most 32 bytes
};

// The slots that hold a card (or a record), in entries; status is the number of slots walked, or -3 when the
// user chose not to go on after a failed read.
struct ArdelSlotRead {
    int status = 0;
    std::vector<ArdelSlot> entries;
};

// The link to an Ardel 2015 controller, whichever way it is reached: through the configurator
// (AdapterKind 1), raw bus messages on the controller's own USB port (5), or the same messages as
// "Message:" text over Bluetooth (6). Everything a version 2 routine sends or awaits goes through
// here. Most operations speak only the direct link (kinds 5 and 6): through the configurator the
// bus operations and logins do the same work. Not thread-safe: one operation at a time on the
// link thread. Replies are untrusted: short or lying messages count as no answer.
class ArdelLink {
public:
    static constexpr int kAnswerWaitMs = 200;
    static constexpr int kNoAnswer = -2;
    static constexpr int kNotReady = -1;
    static constexpr int kGaveUp = -3;

    ArdelLink(Link& link, Bus& bus, Interaction& ui);

    Link& link() const { return link_; }
    Interaction& ui() const { return ui_; }

    // Re-establishes a Bluetooth link after a failed read (the caller's "Init", reconnecting when
    // that fails); true when the controller answers again.
    std::function<bool()> recoverBluetooth;

    // --- Framing ----------------------------------------------------------------------------
    // The message as it stands (its check byte already set): text over Bluetooth, bytes otherwise.
    bool ArdelSendRaw(std::span<const uint8_t> message);
    // Sets the check byte, then: through the configurator with header byte X, else ArdelSendRaw.
    bool ArdelSend(std::span<uint8_t> message, uint8_t x);
    // One message within the time-out (Bluetooth: plus 1200 ms).
    bool ArdelReceive(Reply& message, int timeoutMs);
    // Messages until one of the type; false when a receive fails or the time is up.
    bool ArdelWaitType(int type, int timeoutMs, Reply& message);
    // An answer (type 7) with the code; through the configurator from the unit.
    bool ArdelWaitAnswer(int code, int unit, int timeoutMs, Reply& message);

    // --- Single requests --------------------------------------------------------------------
    // [1, U, 255, 9, 0, 1, 0x55, 0xAA] -> answer 7 within 200 ms: 0, else -2 (-1: no link, or a dead one).
    int ArdelEnterConfig(int unit);
    // [3, U, 255, 8, 0, command, value]; nothing is awaited.
    bool ArdelShortCommand(int unit, uint8_t command, uint8_t value);
    // [1, 0, 255, 7, 0, 20] -> answer 21: "d.m.yyyy" from bytes 9, 8, 7; empty without one.
    QString ArdelVersion();
    // [1, U, 255, 7, 0, 28] -> answer 28: ID = its source, name = byte 6 characters from byte 7.
    ArdelIdentity ArdelReadIdAndName(int unit);
    // [1, U, 255, 7, 0, 9] -> answer 10: type in bytes 6..7; -2 without one.
    int ArdelQueryType(int unit);
    // Short command 11 -> message type 13 with byte 5 = 11: the memory size in bytes 6..9; 0 when none.
    uint32_t ArdelReadMemorySize(int unit);
    // [1, U, 255, 7, 0, 11] (restart; also what wakes the bootloader) -> answer 7 within the time-out.
    bool ArdelRestart(int unit, int timeoutMs);

    // --- Memory -----------------------------------------------------------------------------
    // Configuration mode, then 32-byte reads (command 27) from start into buffer; the address
    // advances by what each answer holds. Ends at a missing (or empty) answer or Stop. Bytes read.
    int ArdelReadMemory32(int unit, uint32_t start, std::span<uint8_t> buffer);
    // Configuration mode (must answer), then 32-byte writes (command 26) with each 1 KiB page
    // committed after its last piece and after the last piece of all; the loop gauge runs from
    // progressOffset over progressTotal. Bytes written and committed.
    int ArdelWriteFlash32(int unit, uint32_t start, std::span<const uint8_t> data, int progressTotal,
                          int progressOffset);
    // [1, U, 255, 13, 0, 26, page address, 0, 0] -> answer 7 within 200 ms.
    bool ArdelCommitPage(int unit, uint32_t pageAddress);
    // Card slots 0..count-1 at 1024 + 32 i; a slot whose first byte is not 0xFF is a card. An
    // answer without data counts as none (the user is asked whether to go on).
    ArdelSlotRead ArdelReadCards(int unit, int count);
    // Record slots of the memory type (1: 4096, 2: 8192, 3: 16384, else 2048) at 32 i.
    ArdelSlotRead ArdelReadRecords(int unit, int memoryType);
    static int RecordSlotCount(int memoryType);
    // Command 25, answer 7 within 200 ms ("Chyba při vymazání paměti"), then the progress of the
    // erasure until the gauge is full or Stop.
    bool ArdelEraseRecords(int unit, int memoryType);
    // Prepares the controller's memory (command 13 with data [1]) and follows its progress.
    bool ArdelPrepareMemory(int unit);

    // --- Display and Bluetooth ----------------------------------------------------------------
    // The first 16 characters on the controller's display; true when it acknowledged (type 2).
    bool ArdelShowText(int unit, const QString& text);
    // Bluetooth only, for a type 50 unit: up to 20 version requests 10 ms apart under the
    // progress caption "Init"; true when the controller answered.
    bool ArdelInit(int unitType);

private:
    bool begin();
    bool bluetooth() const;
    bool configurator() const;
    bool receiveBytes(Reply& message, int timeoutMs);
    bool receiveText(Reply& message, int timeoutMs);
    int waitBudget(int timeoutMs) const;
    bool waitTypeUntil(int type, int64_t deadline, Reply& message);
    bool request(std::vector<uint8_t> message, int code, int unit, Reply& answer);
    // One 32-byte slot (command 27 cards, 23 records); nothing when unanswered or empty.
    std::optional<Reply> readSlot(int unit, uint8_t command, uint32_t address);
    // What the user chooses after a failed slot read: true to go on.
    bool askToContinue(const QString& question);
    bool eraseProgress(int memoryType);
    bool prepareProgress(bool throughConfigurator);

    Link& link_;
    Bus& bus_;
    Interaction& ui_;
};

// [type, destination, 255, N, 0, body..., check] for the direct link: a destination of 0 is
// sent as 1 (the controller on its own port has one address).
std::vector<uint8_t> ArdelMessage(uint8_t type, int unit, std::span<const uint8_t> body);

} // namespace vesk
