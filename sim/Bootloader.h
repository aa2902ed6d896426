#pragma once

#include "sim/BootloaderSetup.h"
#include "sim/FlashMemory.h"
#include "sim/SimEndpoint.h"

#include <functional>
#include <set>
#include <span>
#include <vector>

namespace vesk::sim {

// The bootloader of a device attached by USB, as a mode its port switches into. After the
// device restarts, the bootloader listens for "BOOTLDR" for a short window; if it comes, it
// answers 1 and takes commands until the end command [255], otherwise the firmware starts.
// Commands, each a code byte and its data:
//   [2]                 Ardel 2015: memory geometry, 13 bytes (below)
//   [3]                 identification text
//   [4, a3, a2, a1, a0] address, most significant byte first (words for the Ardel 2015)
//   [5, block]          program one block at the address, which then moves on; answer 5
//   [7]                 configurator: erase the whole programmable range; answer 7 when done
//   [8, b]              Ardel v1: EEPROM byte at the address, which moves on; answer 8
//   [255]               end: run the firmware
// The geometry answer: [2, page size in words (2 bytes), block size (2), lowest programmable
// word (4), highest programmable word (4)], numbers most significant byte first.
// Controllers get no erase command: their bootloader erases a page the first time a block of
// the update lands in it, so an update over old firmware stores the new image. The configurator
// relies on [7]; programming without it leaves old AND new in the flash.
// A device whose update did not reach its end has no firmware to start: it stays in its
// bootloader, listening for "BOOTLDR" without a time limit.
class Bootloader {
public:
    enum class State {
        Off,       // the firmware has the port
        Listening, // after a restart: waiting for "BOOTLDR"
        Active,    // taking commands
    };
    using Send = std::function<void(Bytes bytes, int64_t atMs)>;
    // The firmware starts: when the window passed without "BOOTLDR" (updated false) or after the
    // end command (updated true when the session programmed anything).
    using StartFirmware = std::function<void(int64_t nowMs, bool updated)>;

    // host is the port the bootloader runs on (for its timers and the pulled flag); send puts
    // bytes on that port.
    Bootloader(SimEndpoint& host, BootloaderSetup setup, Send send);

    // Changes take effect from the next byte; the flash keeps its size.
    BootloaderSetup setup;
    StartFirmware onFirmwareStart;

    // The device restarted: listen for "BOOTLDR".
    void restart(int64_t nowMs);
    // While true, bytes from the PC go to fromHost and not to the firmware.
    bool hasPort() const { return state_ != State::Off; }
    State state() const { return state_; }
    // Bytes from the PC; returns how many it took. When it hands the port to the firmware midway,
    // the rest belong to the firmware.
    size_t fromHost(std::span<const uint8_t> bytes, int64_t nowMs);
    // A complete firmware is in the flash (false after an erase or block write until the end).
    bool firmwareIntact() const { return firmwareIntact_; }

    FlashMemory& flash() { return flash_; }
    const FlashMemory& flash() const { return flash_; }
    std::vector<uint8_t>& eeprom() { return eeprom_; }

    struct Stats {
        int handshakes = 0;
        int blocks = 0;         // written and acknowledged
        int eepromBytes = 0;    // written and acknowledged
        int erases = 0;         // the configurator's [7]
        int pageErases = 0;     // controllers: pages erased on their first write
        int protectedBytes = 0; // bytes of blocks outside the programmable range, dropped
        int ignoredBytes = 0;   // neither a command nor part of "BOOTLDR"
        int updates = 0;        // end commands after a session that programmed something
    };
    const Stats& stats() const { return stats_; }

private:
    size_t commandLength(uint8_t code) const;
    bool matchHello(uint8_t b);
    void handshake(int64_t nowMs);
    void execute(int64_t nowMs);
    void writeBlock(std::span<const uint8_t> data, int64_t nowMs);
    void writeEeprom(uint8_t value, int64_t nowMs);
    void erase(int64_t nowMs);
    void end(int64_t nowMs);
    void startFirmware(int64_t nowMs, bool updated);
    Bytes geometry() const;
    size_t byteAddress() const;

    SimEndpoint& host_;
    Send send_;
    FlashMemory flash_;
    std::vector<uint8_t> eeprom_;
    State state_ = State::Off;
    bool firmwareIntact_ = true;
    uint64_t windowTimer_ = 0;
    size_t helloPos_ = 0;
    Bytes command_;
    int64_t lastByteMs_ = 0;
    uint32_t address_ = 0;
    // This session (since the last handshake).
    std::set<size_t> erasedPages_;
    bool programmed_ = false;
    int blockNo_ = 0, eepromNo_ = 0;
    Stats stats_;
};

} // namespace vesk::sim
