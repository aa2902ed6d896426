#pragma once

#include "app/Interaction.h"
#include "link/Link.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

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

    // Shows the progress window for the greeting and waits up to rounds × 100 ms for the first
    // byte; a hidden window ends the wait.
    std::optional<uint8_t> awaitGreeting(int rounds);
    // Empty when the greeting is 1 (bootloader ready), else what it means.
    static QString greetingProblem(std::optional<uint8_t> greeting);
    // Nothing when `answer` names the expected device; otherwise [255] is sent (the bootloader
    // starts the firmware it has) and the message is returned.
    std::optional<QString> checkIdentity(const std::vector<uint8_t>& answer, const QString& expected,
                                         const QString& mismatchPrefix);

    // The block-loop gauge: caption, 0 of count.
    void startBlocks(uint32_t count);
    void blockDone(uint32_t done);
    bool stopped() const { return !progress_.shown(); }

private:
    Link& link_;
    Progress& progress_;
};

// "0x" numbers in messages: upper-case, at least `digits` digits.
QString HexText(uint64_t value, int digits);
// Bytes a device sent, as text for a message (Latin-1): control characters become '.', so nothing
// a device sends can steer the terminal veskctl prints to.
QString DeviceText(std::span<const uint8_t> bytes);

} // namespace vesk
