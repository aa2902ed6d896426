/*
 * Simulates a device bootloader on a simulated port: after restart it listens for "BOOTLDR" during
 * a window, then parses fixed-length commands and writes flash blocks and EEPROM bytes. Every
 * reply goes through the send callback with a delay. The session ends either with the end command
 * or when the window passes. Either way startFirmware hands the port to the firmware through
 * onFirmwareStart, and hasPort then turns false. firmwareIntact_ decides whether a later restart
 * may leave the bootloader again.
 */
#include "sim/Bootloader.h"

#include <algorithm>

namespace vesk::sim {

namespace {

enum Command : uint8_t {
    CmdGeometry = 2,
    CmdIdentify = 3,
    CmdAddress = 4,
    CmdBlock = 5,
    CmdErase = 7,
    CmdEeprom = 8,
    CmdEnd = 255,
};

constexpr char kHello[] = "BOOTLDR";
// Seven bytes, without the terminating zero.
constexpr size_t kHelloLength = sizeof(kHello) - 1;
// A command that stays incomplete this long was cut off; the next byte starts a new one.
constexpr int64_t kCommandTimeoutMs = 100;
// Old firmware where the installation gives none: a fixed, mostly programmed pattern.
constexpr size_t kOldFirmwareBytes = 16 * 1024;

// Writes the low `bytes` bytes of v, most significant first.
void putBigEndian(Bytes& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

Bootloader::Bootloader(SimEndpoint& host, BootloaderSetup s, Send send)
    : setup(std::move(s)), host_(host), send_(std::move(send)), flash_(setup.flashSize, setup.pageSize),
      eeprom_(setup.eepromSize, 0xFF) {
    // Setup-supplied flash is loaded from address 0; otherwise at most 16 KiB from the first
    // programmable byte gets a fixed generated pattern.
    if (!setup.initialFlash.empty()) {
        flash_.load(0, setup.initialFlash);
        return;
    }
    const size_t first = setup.firstByte();
    const size_t end = std::min(setup.endByte(), first + kOldFirmwareBytes);
    Bytes old;
    for (size_t a = first; a < end; ++a)
        old.push_back(static_cast<uint8_t>((a * 151 + 7) ^ (a >> 9)));
    flash_.load(first, old);
}

void Bootloader::restart(int64_t nowMs) {
    state_ = State::Listening;
    helloPos_ = 0;
    command_.clear();
    // A restart in the middle of a window replaces the old timer.
    host_.cancel(windowTimer_);
    windowTimer_ = 0;
    // Without a complete firmware there is nothing to start: the bootloader waits for good.
    if (firmwareIntact_ || !setup.present)
        windowTimer_ = host_.post(nowMs + setup.windowMs, [this] {
            // The timer only starts the firmware if no handshake came during the window.
            windowTimer_ = 0;
            if (state_ == State::Listening)
                startFirmware(host_.now(), false);
        });
}

size_t Bootloader::fromHost(std::span<const uint8_t> bytes, int64_t nowMs) {
    // The whole stale partial command counts as ignored bytes.
    if (!command_.empty() && nowMs - lastByteMs_ > kCommandTimeoutMs) {
        stats_.ignoredBytes += static_cast<int>(command_.size());
        command_.clear();
    }
    lastByteMs_ = nowMs;
    size_t used = 0;
    for (uint8_t b : bytes) {
        // Once the firmware has the port, the remaining bytes are not consumed, and the count
        // returned tells the caller where they begin.
        if (state_ == State::Off)
            break;
        ++used;
        if (state_ == State::Listening) {
            if (matchHello(b))
                handshake(nowMs);
            continue;
        }
        // A code byte the setup does not support has length 0, so it is treated as a stray or
        // hello byte.
        if (command_.empty()) {
            if (commandLength(b) == 0) {
                // Between commands the PC may start over with "BOOTLDR".
                if (matchHello(b))
                    handshake(nowMs);
                else if (helloPos_ == 0)
                    ++stats_.ignoredBytes;
                continue;
            }
            // A real command cancels any partly matched "BOOTLDR".
            helloPos_ = 0;
        }
        command_.push_back(b);
        if (command_.size() == commandLength(command_[0])) {
            execute(nowMs);
            command_.clear();
        }
    }
    return used;
}

size_t Bootloader::commandLength(uint8_t code) const {
    switch (code) {
    case CmdGeometry:
        // The geometry and erase commands exist only for their bootloader kind, and [8] only with
        // an EEPROM.
        return setup.kind == BootloaderKind::Ardel2015 ? 1 : 0;
    case CmdIdentify:
    case CmdEnd:
        return 1;
    case CmdAddress:
        return 5;
    case CmdBlock:
        return 1 + setup.blockSize;
    case CmdErase:
        return setup.kind == BootloaderKind::Configurator ? 1 : 0;
    case CmdEeprom:
        return setup.eepromSize > 0 ? 2 : 0;
    default:
        return 0;
    }
}

bool Bootloader::matchHello(uint8_t b) {
    // Example: in "BOBOOTLDR" the second 'B' fails against 'O' and restarts the match at position
    // 1, so the word is still found.
    if (b == static_cast<uint8_t>(kHello[helloPos_])) {
        if (++helloPos_ < kHelloLength)
            return false;
        helloPos_ = 0;
        return true;
    }
    // No proper prefix of "BOOTLDR" is also its suffix, so a mismatch starts over.
    helloPos_ = b == static_cast<uint8_t>(kHello[0]) ? 1 : 0;
    return false;
}

void Bootloader::handshake(int64_t nowMs) {
    host_.cancel(windowTimer_);
    windowTimer_ = 0;
    // Without a bootloader, the firmware refuses with 255 and takes the port back at once.
    if (!setup.present) {
        // Firmware without a bootloader knows the word only to refuse it.
        send_({255}, nowMs + setup.answerMs);
        startFirmware(nowMs, false);
        return;
    }
    // Each handshake begins a new session: page erases, the programmed flag, the fault counters
    // and the address all start over.
    ++stats_.handshakes;
    state_ = State::Active;
    command_.clear();
    erasedPages_.clear();
    programmed_ = false;
    blockNo_ = eepromNo_ = 0;
    address_ = 0;
    send_({setup.answer}, nowMs + setup.answerMs);
}

void Bootloader::execute(int64_t nowMs) {
    const std::span<const uint8_t> c(command_);
    switch (c[0]) {
    case CmdGeometry:
        send_(geometry(), nowMs + 1);
        break;
    case CmdIdentify:
        if (!setup.identification.isEmpty())
            send_(Bytes(setup.identification.begin(), setup.identification.end()), nowMs + 1);
        break;
    case CmdAddress:
        address_ = static_cast<uint32_t>(c[1]) << 24 | static_cast<uint32_t>(c[2]) << 16 |
                   static_cast<uint32_t>(c[3]) << 8 | c[4];
        break;
    case CmdBlock:
        writeBlock(c.subspan(1), nowMs);
        break;
    case CmdErase:
        erase(nowMs);
        break;
    case CmdEeprom:
        writeEeprom(c[1], nowMs);
        break;
    case CmdEnd:
        end(nowMs);
        break;
    default:
        break;
    }
}

size_t Bootloader::byteAddress() const {
    // Word addresses are doubled: address 0x800 is byte 0x1000.
    return setup.wordAddresses() ? size_t{address_} * 2 : size_t{address_};
}

void Bootloader::writeBlock(std::span<const uint8_t> data, int64_t nowMs) {
    const BootloaderFaults& f = setup.faults;
    ++blockNo_;
    // Block numbers count from 1 within the session; the silent block gets no answer and no write.
    if (blockNo_ == f.silentBlock)
        return;
    if (blockNo_ == f.wrongAckBlock) {
        send_({f.wrongAck}, nowMs + setup.writeMs);
        return;
    }
    const size_t at = byteAddress();
    const size_t first = setup.firstByte(), end = setup.endByte();
    // Only the part inside the programmable range is written. With first 0x1000, end 0x8000 and a
    // 64-byte block at 0x7FE0, 32 bytes are written and 32 counted as protected.
    const size_t from = std::clamp(at, first, std::max(first, end));
    const size_t to = std::clamp(at + data.size(), from, std::max(first, end));
    stats_.protectedBytes += static_cast<int>(data.size() - (to - from));
    if (from < to) {
        if (setup.kind != BootloaderKind::Configurator) {
            for (size_t page = flash_.pageStart(from); page < to; page += flash_.pageSize()) {
                // A page is erased only on its first write in a session, clipped to the
                // programmable range, so later blocks in the same page keep earlier ones.
                if (erasedPages_.insert(page).second) {
                    flash_.erase(std::max(page, first), std::min(page + flash_.pageSize(), end));
                    ++stats_.pageErases;
                }
            }
        }
        flash_.program(from, data.subspan(from - at, to - from));
        programmed_ = true;
        firmwareIntact_ = false;
    }
    // The address moves past the whole block even when parts were dropped, in words where
    // addresses count words.
    address_ += static_cast<uint32_t>(setup.wordAddresses() ? setup.blockSize / 2 : setup.blockSize);
    ++stats_.blocks;
    send_({CmdBlock}, nowMs + setup.writeMs);
    // The pulled flag is set just after this block's answer would arrive.
    if (blockNo_ == f.pullAfterBlocks)
        host_.post(nowMs + setup.writeMs + 1, [this] { host_.pulled = true; });
}

void Bootloader::writeEeprom(uint8_t value, int64_t nowMs) {
    // EEPROM bytes are counted separately from blocks; the silent byte is neither written nor
    // answered.
    ++eepromNo_;
    if (eepromNo_ == setup.faults.silentEepromByte)
        return;
    // The address counts bytes within the EEPROM; past its end the byte is lost.
    if (address_ < eeprom_.size()) {
        eeprom_[address_] = value;
        programmed_ = true;
    }
    ++address_;
    ++stats_.eepromBytes;
    send_({CmdEeprom}, nowMs + setup.eepromWriteMs);
}

void Bootloader::erase(int64_t nowMs) {
    // Erases the whole programmable range at once, which the configurator needs before
    // programming.
    flash_.erase(setup.firstByte(), setup.endByte());
    programmed_ = true;
    firmwareIntact_ = false;
    ++stats_.erases;
    send_({CmdErase}, nowMs + setup.eraseMs);
}

void Bootloader::end(int64_t nowMs) {
    // An end without any write reports no update and leaves the controller's memory alone.
    const bool updated = programmed_;
    if (updated)
        ++stats_.updates;
    firmwareIntact_ = true;
    // Staying in the bootloader sets no window timer, so only a new handshake or a restart moves
    // on.
    if (setup.faults.staysInBootloader) {
        state_ = State::Listening; // and no window: it never starts the firmware by itself
        helloPos_ = 0;
        return;
    }
    startFirmware(nowMs, updated);
}

void Bootloader::startFirmware(int64_t nowMs, bool updated) {
    // Clearing the state here makes hasPort false, so fromHost stops consuming.
    state_ = State::Off;
    command_.clear();
    helloPos_ = 0;
    if (onFirmwareStart)
        onFirmwareStart(nowMs, updated);
}

Bytes Bootloader::geometry() const {
    Bytes g{CmdGeometry};
    putBigEndian(g, static_cast<uint32_t>(setup.pageSize / 2), 2);
    putBigEndian(g, setup.reportedBlockSize, 2);
    putBigEndian(g, setup.lowest, 4);
    putBigEndian(g, setup.highest, 4);
    // A full answer is 13 bytes; geometryLength can cut it short, clamped to between 0 and 13.
    g.resize(static_cast<size_t>(std::clamp(setup.geometryLength, 0, static_cast<int>(g.size()))));
    return g;
}

} // namespace vesk::sim
