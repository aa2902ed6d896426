#pragma once

#include "sim/ArdelV1Controller.h"
#include "sim/Bootloader.h"
#include "sim/SimEndpoint.h"

#include <memory>
#include <vector>

namespace vesk::sim {

// The USB port of a version 1 controller ("Pristupovy system v.1"): one-byte command codes, their
// data and an 8-bit sum, answered by the controller. Status replies are the status byte and its
// sum (the same byte again).
class ArdelV1UsbPort final : public SimEndpoint {
public:
    explicit ArdelV1UsbPort(std::shared_ptr<ArdelV1Controller> controller);

    ArdelV1Controller& controller() { return *controller_; }
    // Its bootloader: the restart command listens for "BOOTLDR" before the firmware runs again.
    Bootloader& bootloader() { return boot_; }

    // Faults a test can provoke.
    struct Faults {
        bool silent = false;         // answers nothing
        int badBlockChecks = 0;      // card/record replies sent with a wrong check byte; -1: all
        int strayBlockReplies = 0;   // card/record replies that start with a wrong byte
        int versionReplyCode = 8;    // first byte of the version reply
        bool cardEraseHangs = false; // the card erase never reports
        int cardEraseMsPerCard = 2;  // erase time: capacity x this
        int recordEraseMs = 1500;    // erase time of the record memory
        int recordProgressEveryMs = 100;
        // How late the restart's status reaches the PC: the controller sends it before it
        // restarts, but an adapter's latency timer can hold it for milliseconds.
        int restartReplyMs = 1;
    };
    Faults faults;

    // Every well-formed frame received, for tests that look at what the program sent.
    std::vector<std::vector<uint8_t>> frames;

protected:
    void onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) override;
    void onTimer(int id, int64_t nowMs) override;

private:
    void handle(const std::vector<uint8_t>& frame, int64_t nowMs);
    void reply(std::vector<uint8_t> bytes, int64_t nowMs, int delayMs = 1);
    void status(uint8_t code, int64_t nowMs, int delayMs = 1);
    void sendBlock(uint8_t code, std::span<const uint8_t> source, uint32_t offset, int64_t nowMs);
    void firmwareStarts(bool updated);

    std::shared_ptr<ArdelV1Controller> controller_;
    std::vector<uint8_t> rx_;
    int64_t lastRxMs_ = 0;
    int64_t recordEraseStartMs_ = 0;
    Bootloader boot_;
};

} // namespace vesk::sim
