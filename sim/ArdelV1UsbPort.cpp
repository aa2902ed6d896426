/*
 * Simulates the USB port of a version 1 controller: bytes from the PC first pass through the
 * bootloader while it holds the port, and the rest are gathered into frames of command code, data
 * and an 8-bit sum. Each frame that checks is recorded in frames and handled against the shared
 * ArdelV1Controller. Replies are scheduled a few milliseconds later through send. Card and record
 * erases report through timers, with optional progress. The restart command copies the
 * configuration block into the bootloader's EEPROM and hands the port back to the bootloader,
 * whose firmware start then reloads the controller only after an update.
 */
#include "sim/ArdelV1UsbPort.h"

#include "cipher/FactorySettings.h"

#include <algorithm>

namespace vesk::sim {

namespace {

// The command codes the firmware answers; every other first byte is dropped as noise by
// onHostBytes.
enum : uint8_t {
    kReadRecord = 1,
    kReadCard = 2,
    kWriteCard = 3,
    kEraseCards = 4,
    kSetClock = 6,
    kReadClock = 7,
    kVersion = 8,
    kLastCard = 9,
    kEndConfig = 10,
    kSuperMode = 12,
    kEraseRecords = 14,
    kSetProximity = 16,
    kProximity = 17,
    kReadConfig = 19,
    kWriteConfig = 20,
    kUnlock = 21,
    kCardCount = 22,
    kRestart = 23,
    kShowText = 24,
    kOpenDoor = 25,
};

// Status bytes; a status reply sends the byte twice, since the sum of one byte is the byte itself.
constexpr uint8_t kDone = 5;
constexpr uint8_t kRefused = 13;

// Ids of the port's own timers, passed to setTimer, cancelTimer and onTimer.
enum TimerId { kCardEraseDone = 1, kRecordEraseTick = 2 };

// Bytes of a request after the command code, check byte included; 0 for codes the firmware does
// not know.
size_t requestLength(uint8_t code) {
    // The length excludes the code byte, so a frame is rest + 1 bytes: a kWriteCard frame is the
    // code, 32 record bytes and the sum, 34 in all.
    switch (code) {
    case kReadRecord:
    case kReadCard:
        return 5;
    case kWriteCard:
        return 33;
    case kEraseCards:
    case kEraseRecords:
        return 3;
    case kSetClock:
        return 7;
    case kEndConfig:
    case kReadConfig:
        return 2;
    case kSuperMode:
    case kUnlock:
    case kShowText:
        return 17;
    case kSetProximity:
        return 5;
    case kWriteConfig:
        return 10;
    case kReadClock:
    case kVersion:
    case kLastCard:
    case kProximity:
    case kCardCount:
    case kRestart:
    case kOpenDoor:
        return 1;
    default:
        return 0;
    }
}

// Wraps modulo 256: bytes 200 and 100 sum to 44.
uint8_t sum(std::span<const uint8_t> bytes) {
    unsigned s = 0;
    for (uint8_t b : bytes)
        s += b;
    return static_cast<uint8_t>(s);
}

// Takes 0..99 only: 47 becomes 0x47.
uint8_t bcd(int v) {
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

// Returns -1 when either nibble is above 9: 0x4A gives -1, and 0x59 gives 59.
int unbcd(uint8_t b) {
    return (b >> 4) > 9 || (b & 15) > 9 ? -1 : (b >> 4) * 10 + (b & 15);
}

// A partial request older than this is noise: the firmware starts over.
constexpr int64_t kInterByteTimeoutMs = 50;

} // namespace

ArdelV1UsbPort::ArdelV1UsbPort(std::shared_ptr<ArdelV1Controller> controller)
    : controller_(std::move(controller)),
      boot_(*this, BootloaderSetup::ardelV1(),
            [this](Bytes bytes, int64_t atMs) { send(std::move(bytes), atMs); }) {
    pacedBaud = 115200;
    // Every firmware start, whether after the listening window or after an update, comes back
    // here.
    boot_.onFirmwareStart = [this](int64_t, bool updated) { firmwareStarts(updated); };
}

void ArdelV1UsbPort::firmwareStarts(bool updated) {
    // A start without an update keeps the controller's memory as it was.
    if (!updated)
        return;
    // New firmware starts from its own defaults: the configuration block the update wrote into
    // the EEPROM, no cards, the factory code table.
    ArdelV1Controller& c = *controller_;
    // Copies only as many bytes as both the 48-byte block and the EEPROM hold.
    std::copy_n(boot_.eeprom().begin(), std::min(c.config.size(), boot_.eeprom().size()), c.config.begin());
    c.eraseCards();
    c.setCodeTable(FactorySettings::current().codeTable);
    c.restart();
    // The firmware date changes only when the setup names one; otherwise the old date stays.
    if (const auto& d = boot_.setup.firmwareAfterUpdate) {
        c.firmwareDay = d->day();
        c.firmwareMonth = d->month();
        c.firmwareYear = d->year();
    }
}

void ArdelV1UsbPort::onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) {
    // The bootloader takes what it can use; anything it leaves after handing the port to the
    // firmware is parsed below in the same call.
    if (boot_.hasPort()) {
        bytes = bytes.subspan(boot_.fromHost(bytes, nowMs));
        if (bytes.empty())
            return;
    }
    // A gap of more than 50 ms since the last byte discards a partial frame, so a cut-off request
    // cannot join onto the next one.
    if (!rx_.empty() && nowMs - lastRxMs_ > kInterByteTimeoutMs)
        rx_.clear();
    lastRxMs_ = nowMs;
    rx_.insert(rx_.end(), bytes.begin(), bytes.end());
    while (!rx_.empty()) {
        // An unknown code is dropped one byte at a time until a known code leads.
        const size_t rest = requestLength(rx_[0]);
        if (rest == 0) {
            rx_.erase(rx_.begin());
            continue;
        }
        // The frame is still incomplete, so the bytes wait for the next call.
        if (rx_.size() < rest + 1)
            return;
        std::vector<uint8_t> frame(rx_.begin(), rx_.begin() + static_cast<ptrdiff_t>(rest + 1));
        // On a sum mismatch only the first byte is dropped, so a real code inside the discarded
        // frame can still start the next frame.
        if (sum(std::span<const uint8_t>(frame).first(rest)) != frame.back()) {
            rx_.erase(rx_.begin()); // out of step: look for the next command code
            continue;
        }
        rx_.erase(rx_.begin(), rx_.begin() + static_cast<ptrdiff_t>(rest + 1));
        frames.push_back(frame);
        handle(frame, nowMs);
        // A restart command gives the port back to the bootloader, so bytes already received go to
        // it; if it still holds the port afterwards, the rest wait for it.
        if (boot_.hasPort()) {
            rx_.erase(rx_.begin(), rx_.begin() + static_cast<ptrdiff_t>(boot_.fromHost(rx_, nowMs)));
            if (boot_.hasPort())
                return;
        }
    }
}

void ArdelV1UsbPort::reply(std::vector<uint8_t> bytes, int64_t nowMs, int delayMs) {
    // With faults.silent nothing is sent, but the command has already changed the controller.
    if (!faults.silent)
        send(std::move(bytes), nowMs + delayMs);
}

void ArdelV1UsbPort::status(uint8_t code, int64_t nowMs, int delayMs) {
    reply({code, code}, nowMs, delayMs);
}

void ArdelV1UsbPort::sendBlock(uint8_t code, std::span<const uint8_t> source, uint32_t offset,
                               int64_t nowMs) {
    std::vector<uint8_t> out{code};
    // Always 32 data bytes; addresses past the end of the source read as 0xFF, so a read at the
    // end of the table comes back as an empty record.
    for (uint32_t k = 0; k < 32; ++k) {
        const uint64_t at = static_cast<uint64_t>(offset) + k;
        out.push_back(at < source.size() ? source[static_cast<size_t>(at)] : 0xFF);
    }
    out.push_back(sum(out));
    // Only one change applies per reply, and a stray first byte wins; badBlockChecks counts down,
    // while -1 keeps every reply's sum flipped.
    if (faults.strayBlockReplies > 0) {
        --faults.strayBlockReplies;
        out[0] = 0x42;
    } else if (faults.badBlockChecks != 0) {
        if (faults.badBlockChecks > 0)
            --faults.badBlockChecks;
        out.back() ^= 0x5A;
    }
    reply(std::move(out), nowMs);
}

void ArdelV1UsbPort::handle(const std::vector<uint8_t>& f, int64_t nowMs) {
    ArdelV1Controller& c = *controller_;
    const uint8_t code = f[0];
    // These commands need configuration mode (password, super mode or master card); the others,
    // including unlock and super mode, work at any time.
    const bool needsConfig = code == kReadRecord || code == kReadCard || code == kWriteCard ||
                             code == kEraseCards || code == kSetClock || code == kLastCard ||
                             code == kSetProximity || code == kReadConfig || code == kWriteConfig ||
                             code == kOpenDoor;
    if (needsConfig && !c.configMode()) {
        // A door command outside configuration mode gets no answer at all.
        if (code != kOpenDoor)
            status(kRefused, nowMs);
        return;
    }
    // Four bytes, least significant first: 0x20 0x01 0x00 0x00 gives offset 288.
    auto offsetAt = [&](size_t i) {
        return static_cast<uint32_t>(f[i] | f[i + 1] << 8 | f[i + 2] << 16 |
                                     static_cast<uint32_t>(f[i + 3]) << 24);
    };

    switch (code) {
    case kReadRecord:
        sendBlock(kReadRecord, c.records, offsetAt(1), nowMs);
        break;
    case kReadCard:
        sendBlock(kReadCard, std::span<const uint8_t>(c.flash).subspan(256), offsetAt(1), nowMs);
        break;
    case kWriteCard:
        // Replies 5 ms late; appendCard refuses when the table is full.
        status(c.appendCard(std::span<const uint8_t, 32>(f.data() + 1, 32)) ? kDone : kRefused, nowMs, 5);
        break;
    case kEraseCards:
        // Without these exact two bytes the command is ignored and nothing is answered.
        if (f[1] != 170 || f[2] != 85)
            break;
        // The cards are gone at once; only kDone waits. A repeated erase cancels the pending
        // report so a single kDone arrives, after capacity x cardEraseMsPerCard, 1000 x 2 = 2000
        // ms by default.
        c.eraseCards(); // a new erase starts over
        cancelTimer(kCardEraseDone);
        if (!faults.cardEraseHangs)
            setTimer(kCardEraseDone, nowMs + static_cast<int64_t>(c.capacity()) * faults.cardEraseMsPerCard);
        break;
    case kSetClock: {
        const int s = unbcd(f[1]), mi = unbcd(f[2]), h = unbcd(f[3]), d = unbcd(f[4]), mo = unbcd(f[5]),
                  y = unbcd(f[6]);
        // The year is checked separately because unbcd's -1 makes 1999, a valid year; the other
        // fields go through t.isValid().
        const QDateTime t(QDate(2000 + y, mo, d), QTime(h, mi, s));
        if (y < 0 || !t.isValid()) {
            status(kRefused, nowMs);
            break;
        }
        c.setClock(t, nowMs);
        status(kDone, nowMs);
        break;
    }
    case kReadClock: {
        const QDateTime t = c.clockAt(nowMs);
        std::vector<uint8_t> out{
            kReadClock,
            static_cast<uint8_t>(bcd(t.time().second()) | 0x80), // bit 7: oscillator runs
            bcd(t.time().minute()),
            bcd(t.time().hour()),
            bcd(t.date().day()),
            bcd(t.date().month()),
            bcd(t.date().year() - 2000)};
        out.push_back(sum(out));
        reply(std::move(out), nowMs);
        break;
    }
    case kVersion: {
        // Capacity goes low byte first: 1000 is sent as 0xE8, 0x03.
        std::vector<uint8_t> out{static_cast<uint8_t>(faults.versionReplyCode),
                                 static_cast<uint8_t>(c.firmwareDay),
                                 static_cast<uint8_t>(c.firmwareMonth),
                                 static_cast<uint8_t>(c.firmwareYear - 2000),
                                 static_cast<uint8_t>(c.capacity()),
                                 static_cast<uint8_t>(c.capacity() >> 8)};
        out.push_back(sum(out));
        reply(std::move(out), nowMs);
        break;
    }
    case kLastCard: {
        // lastKind stays 255 until a medium has been presented, and lastId holds 15 bytes.
        std::vector<uint8_t> out{kLastCard, c.lastKind};
        out.insert(out.end(), c.lastId.begin(), c.lastId.end());
        out.push_back(sum(out));
        reply(std::move(out), nowMs);
        break;
    }
    case kEndConfig:
        c.endConfig();
        status(kDone, nowMs);
        break;
    case kSuperMode:
        status(c.enterSuperMode(std::span<const uint8_t, 16>(f.data() + 1, 16)) ? kDone : kRefused, nowMs);
        break;
    case kEraseRecords:
        if (f[1] != 170 || f[2] != 85)
            break;
        // Record erase needs super mode itself; a password or master card is not enough.
        if (!c.superMode()) {
            status(kRefused, nowMs);
            break;
        }
        recordEraseStartMs_ = nowMs;
        setTimer(kRecordEraseTick, nowMs + faults.recordProgressEveryMs);
        break;
    case kSetProximity:
        // The four data bytes overwrite configuration bytes 2 to 5.
        std::copy(f.begin() + 1, f.begin() + 5, c.config.begin() + 2);
        status(kDone, nowMs);
        break;
    case kProximity: {
        // The stored measuring time, then the sensor's current value.
        std::vector<uint8_t> out{kProximity, c.config[2], static_cast<uint8_t>(c.proximityAt(nowMs))};
        out.push_back(sum(out));
        reply(std::move(out), nowMs);
        break;
    }
    case kReadConfig: {
        std::vector<uint8_t> out{kReadConfig};
        for (size_t k = 0; k < 8; ++k)
            out.push_back(f[1] + k < c.config.size() ? c.config[f[1] + k] : 0xFF);
        out.push_back(sum(out));
        reply(std::move(out), nowMs);
        break;
    }
    case kWriteConfig:
        // Bytes that would land past byte 47 are dropped, yet kDone is still sent.
        for (size_t k = 0; k < 8; ++k)
            if (f[1] + k < c.config.size())
                c.config[f[1] + k] = f[2 + k];
        status(kDone, nowMs, 10); // EEPROM writes take a while
        break;
    case kUnlock:
        status(c.unlock(std::span<const uint8_t, 16>(f.data() + 1, 16)) ? kDone : kRefused, nowMs);
        break;
    case kCardCount: {
        const int n = c.cardCount();
        // The count goes low byte first, padded with two zero bytes.
        std::vector<uint8_t> out{kCardCount, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0, 0};
        out.push_back(sum(out));
        reply(std::move(out), nowMs);
        break;
    }
    case kRestart:
        // The status is queued before the restart, as the controller answers before it restarts.
        status(kDone, nowMs, faults.restartReplyMs);
        c.restart();
        // The configuration block lives in the EEPROM, where the bootloader sees it.
        std::copy_n(c.config.begin(), std::min(c.config.size(), boot_.eeprom().size()),
                    boot_.eeprom().begin());
        // From here the bootloader holds the port and listens for "BOOTLDR" during its window.
        boot_.restart(nowMs);
        break;
    case kShowText:
        // All 16 bytes are taken as Latin-1, including any zero or space padding.
        c.displayText = QString::fromLatin1(reinterpret_cast<const char*>(f.data() + 1), 16);
        status(kDone, nowMs);
        break;
    case kOpenDoor:
        // The door command is counted without any reply.
        ++c.doorOpenings;
        break;
    default:
        break;
    }
}

void ArdelV1UsbPort::onTimer(int id, int64_t nowMs) {
    // The cards were erased when the command arrived; this timer only sends the report.
    if (id == kCardEraseDone) {
        status(kDone, nowMs, 0);
        return;
    }
    if (id == kRecordEraseTick) {
        const int64_t elapsed = nowMs - recordEraseStartMs_;
        // The record memory is cleared only when the full erase time has passed.
        if (elapsed >= faults.recordEraseMs) {
            controller_->eraseRecords();
            status(kDone, nowMs, 0);
            return;
        }
        // Progress on a scale of 65536, sent low byte first after the code twice: 750 of 1500 ms
        // gives 32768, sent as 0x00, 0x80.
        const auto done = static_cast<uint32_t>(elapsed * 65536 / std::max(faults.recordEraseMs, 1));
        reply({kEraseRecords, kEraseRecords, static_cast<uint8_t>(done), static_cast<uint8_t>(done >> 8)},
              nowMs, 0);
        setTimer(kRecordEraseTick, nowMs + faults.recordProgressEveryMs);
    }
}

} // namespace vesk::sim
