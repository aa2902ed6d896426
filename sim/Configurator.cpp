/*
 * Simulates the USB configurator between the PC and the device bus. Host bytes go first to the
 * embedded Bootloader while it holds the port; parseInput cuts the remainder into frames, and
 * handleFrame dispatches them. Bus messages are forwarded through the Bus. What units send comes
 * back through heard and is queued until the PC polls. Receipts, the per-ID answering unit and the
 * expectUntil_ answer window are shared state that links sendBusMessage, heard and poll. Replies
 * go out through replyAt after replyDelayMs, and posted timers drive the input timeout, held polls
 * and scan steps.
 */
#include "sim/Configurator.h"

#include "sim/BusCodes.h"

#include <algorithm>
#include <cmath>

namespace vesk::sim {

namespace {

// Frames from the PC.
enum Frame : uint8_t {
    FrReset = 0,
    FrBusMessage = 1,
    FrPoll = 2,
    FrReceipt = 3,
    FrVersion = 4,
    FrSetAddress = 5,
    FrScanPoll = 8,
    FrReceiveMode = 9,
    FrComparator = 18,
    FrSettingsRead = 20,
    FrMeasureLine = 22,
    FrCard = 23,
    FrScan = 25,
    FrMonitorPoll = 28,
};

// Replies to the PC.
enum Reply : uint8_t {
    RpDone = 1,
    RpReceipt = 2,
    RpMessage = 5,
    RpNothing = 6,
    RpVersion = 10,
    RpSettings = 15,
    RpLine = 16,
    RpLineError = 17,
    RpCard = 23,
    RpScanProgress = 27,
    RpReset = 255,
};

constexpr size_t kBusHeader = 4; // [1, N + 4, 5, X] in front of a bus message
constexpr size_t kSettingsSize = 16;

uint8_t voltsToByte(double volts) {
    // Maps 0..30 V onto 0..255: 12 V gives lround(102.4) = 102; values above 30 V clamp to 255 and
    // negatives to 0.
    return static_cast<uint8_t>(std::clamp(std::lround(volts * 256.0 / 30.0), 0L, 255L));
}

} // namespace

Configurator::Configurator(std::shared_ptr<Installation> installation)
    : installation_(std::move(installation)), bus_(*installation_, *this, *this),
      boot_(*this,
            installation_->configurator.bootloader.value_or(
                BootloaderSetup::configurator(installation_->configurator.hardware)),
            [this](Bytes bytes, int64_t atMs) { send(std::move(bytes), atMs); }) {
    // The updated flag goes on to firmwareStarts, which uses it to decide whether to adopt the
    // setup's post-update firmware date.
    boot_.onFirmwareStart = [this](int64_t, bool updated) { firmwareStarts(updated); };
}

void Configurator::opened(int64_t nowMs) {
    SimEndpoint::opened(nowMs);
    // A new connection starts without the leftovers of a half-received frame or that frame's drop
    // timer.
    input_.clear();
    cancel(inputTimer_);
    // A negative pullAfterMs disables the pull; once a pull timer has been posted, later opens
    // leave it alone.
    if (const int after = installation_->configurator.pullAfterMs; after >= 0 && !pullTimer_)
        pullTimer_ = post(nowMs + after, [this] { pulled = true; });
}

void Configurator::onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) {
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    // While the bootloader holds the port it takes bytes from the front of the buffer; only the
    // rest is parsed as frames.
    handToBootloader();
    parseInput();
    // Every arrival restarts the timeout, so a frame split across several writes gets
    // frameTimeoutMs from its latest byte.
    cancel(inputTimer_);
    inputTimer_ = 0;
    if (!input_.empty()) {
        // A frame that stays incomplete is dropped, so one lost byte does not block the rest.
        inputTimer_ = post(nowMs + installation_->behaviour.frameTimeoutMs, [this] {
            // Everything still buffered counts as dropped input, including any complete frames
            // queued behind the stuck one.
            stats_.droppedInput += static_cast<int>(input_.size());
            input_.clear();
        });
    }
}

void Configurator::parseInput() {
    for (;;) {
        if (input_.size() < 2)
            return;
        // Byte 1 is the whole frame's length, including the two header bytes.
        const uint8_t length = input_[1];
        if (length < 2) {
            // No frame is shorter than its header: skip a byte to find the next one.
            ++stats_.unknownFrames;
            input_.erase(input_.begin());
            continue;
        }
        size_t total = length;
        if (input_[0] == FrBusMessage) {
            // Byte 1 cannot hold N + 4 for the longest messages; the message's own length
            // byte delimits the frame, and byte 1 has to agree with it modulo 256.
            if (input_.size() < kBusHeader + 4)
                return;
            // N is the bus message's own length byte, at index 4 + 3 = 7.
            const size_t n = input_[kBusHeader + 3];
            // Example: a 255-byte message gives 259, and 259 & 0xFF = 3 must equal byte 1; when
            // the two disagree, byte 1 alone sets the frame length.
            if (n >= kMinMessage && ((n + kBusHeader) & 0xFF) == length)
                total = n + kBusHeader;
        }
        // An incomplete frame waits for more bytes; the timeout set in onHostBytes drops it if
        // none arrive.
        if (input_.size() < total)
            return;
        ++stats_.frames;
        const Bytes frame(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(total));
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(total));
        handleFrame(frame);
        // A reset frame may have restarted the bootloader, so the bytes behind this frame are
        // offered to it before parsing continues.
        handToBootloader();
    }
}

void Configurator::handToBootloader() {
    if (!boot_.hasPort() || input_.empty())
        return;
    const size_t used = boot_.fromHost(input_, now());
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(used));
}

void Configurator::firmwareStarts(bool updated) {
    const std::optional<QDate>& date = boot_.setup.firmwareAfterUpdate;
    // The firmware date changes only when an update ran to its end and the setup names a new date.
    if (updated && date)
        installation_->configurator.firmwareDate = *date;
    // The reset's reply comes from the firmware once it runs.
    reply({RpReset});
}

void Configurator::handleFrame(std::span<const uint8_t> f) {
    const ConfiguratorSetup& setup = installation_->configurator;
    const auto arg = [f](size_t i) -> std::optional<uint8_t> {
        return i < f.size() ? std::optional<uint8_t>(f[i]) : std::nullopt;
    };
    switch (f[0]) {
    case FrReset:
        // A positive count swallows that many resets, one per frame; a negative count swallows
        // every reset without counting down.
        if (int& n = installation_->configurator.unansweredResets; n != 0) {
            if (n > 0)
                --n;
            return;
        }
        reset();
        // Without a bootloader the firmware answers 255 at once; with one, the reply waits until
        // firmwareStarts runs.
        if (boot_.setup.present)
            boot_.restart(now()); // the firmware replies 255 when the bootloader lets it run
        else
            reply({RpReset});
        return;
    case FrBusMessage:
        sendBusMessage(f);
        return;
    case FrPoll:
    case FrScanPoll:
        poll();
        return;
    case FrMonitorPoll:
        monitor_ = true;
        poll();
        return;
    case FrReceipt:
        ++stats_.receipts;
        return;
    case FrVersion: {
        const QDate& d = setup.firmwareDate;
        reply({RpVersion, static_cast<uint8_t>(d.year() - 2000), static_cast<uint8_t>(d.month()),
               static_cast<uint8_t>(d.day())});
        return;
    }
    case FrSetAddress:
        // A missing argument breaks out of the switch and is counted as an unknown frame.
        if (!arg(2))
            break;
        installation_->configurator.address = *arg(2);
        reply({RpDone});
        return;
    case FrReceiveMode:
        if (!arg(2))
            break;
        receiveMode_ = *arg(2);
        reply({RpDone});
        return;
    case FrComparator: {
        // Threshold v × 5 / 256 V stored as a code of 5 / 32 V steps, divider index 0..3.
        if (!isV2() || !arg(3) || *arg(3) > 3)
            break;
        // Example: v = 100 gives (100 + 4) / 8 = 13, which is 13 × 5/32 ≈ 2.03 V; the code is
        // capped at 31 so that it fits in five bits.
        const uint8_t code = static_cast<uint8_t>(std::min((*arg(2) + 4) / 8, 31));
        uint8_t& s = installation_->configurator.setting;
        // Bit 7 of the setting byte is kept, bits 5-6 take the divider index and bits 0-4 take the
        // code.
        s = static_cast<uint8_t>((s & 0x80) | (*arg(3) << 5) | code);
        reply({RpDone});
        return;
    }
    case FrSettingsRead: {
        if (!isV2() || !arg(3))
            break;
        const size_t a = *arg(2), n = *arg(3);
        const Bytes data = settingsData();
        // The requested range must lie within the 16 bytes: a = 2, n = 5 sends bytes 2..6 as [15,
        // 6, 2, …].
        if (n == 0 || a + n > data.size())
            break;
        Bytes r{RpSettings, static_cast<uint8_t>(n + 1), static_cast<uint8_t>(a)};
        r.insert(r.end(), data.begin() + static_cast<std::ptrdiff_t>(a),
                 data.begin() + static_cast<std::ptrdiff_t>(a + n));
        reply(std::move(r));
        return;
    }
    case FrMeasureLine: {
        if (!isV2())
            break;
        // Same counting as for resets: positive counts down, negative swallows every measurement.
        if (int& n = installation_->configurator.unansweredMeasurements; n != 0) {
            if (n > 0)
                --n;
            return;
        }
        // Line voltage, then the high and low level of the data seen on it.
        const uint8_t line = voltsToByte(setup.lineVolts);
        // A shorted line D reports both data levels as 0; otherwise the high level defaults to the
        // line voltage.
        if (installation_->shortOnLineD)
            reply({RpLine, line, 0, 0});
        else
            reply({RpLine, line, voltsToByte(setup.lineHighVolts.value_or(setup.lineVolts)),
                   voltsToByte(setup.lineLowVolts)});
        return;
    }
    case FrCard: {
        if (setup.card.empty()) {
            reply({RpCard, 1, 1, 0}); // a reading whose type byte 0 says "nothing yet"
            return;
        }
        // At most 250 card bytes go out, and byte 1 of the reply carries that count.
        const size_t n = std::min<size_t>(setup.card.size(), 250);
        Bytes r{RpCard, static_cast<uint8_t>(n), 1};
        r.insert(r.end(), setup.card.begin(), setup.card.begin() + static_cast<std::ptrdiff_t>(n));
        reply(std::move(r));
        return;
    }
    case FrScan:
        if (!arg(3))
            break;
        // Both bounds set to 0 cancel a running scan, together with its timer and any held
        // progress report.
        if (*arg(2) == 0 && *arg(3) == 0) {
            scanning_ = false;
            cancel(scanTimer_);
            pendingProgress_.reset();
        } else {
            startScan(*arg(2), *arg(3));
        }
        return;
    default:
        break;
    }
    ++stats_.unknownFrames;
}

void Configurator::reset() {
    // Drops everything tied to the PC's earlier conversation: queued answers, pending receipts,
    // the claimed IDs, the modes, a running scan, a held poll and the answer window.
    queue_.clear();
    answering_.clear();
    receipts_.clear();
    receiveMode_ = 0;
    monitor_ = false;
    scanning_ = false;
    cancel(scanTimer_);
    pendingProgress_.reset();
    pollHeld_ = false;
    cancel(holdTimer_);
    expectUntil_ = 0;
}

void Configurator::sendBusMessage(std::span<const uint8_t> f) {
    // The frame must hold the 4-byte header plus a minimal 7-byte message, with byte 2 equal to 5.
    if (f.size() < kBusHeader + kMinMessage || f[2] != 5) {
        ++stats_.unknownFrames;
        return;
    }
    // X decides when the PC gets its receipt: with 2 it comes on the unit's bus acknowledgement,
    // with 7 an answer is awaited and polled for, and with any other value it comes once the
    // message is out on the line.
    const uint8_t x = f[3];
    Bytes msg(f.begin() + kBusHeader, f.end());
    const MessageView m(msg);
    if (installation_->shortOnLineD) {
        reply({RpLineError, 0});
        return;
    }
    const ConfiguratorBehaviour& b = installation_->behaviour;
    int64_t end = 0;
    const uint8_t dest = m.dest();
    // Clearing the owner lets the first unit that responds to this message claim the ID again.
    answering_[dest] = nullptr;
    // The ack is later matched on unit, message type and check byte; these are taken before the
    // send moves msg away.
    const PendingReceipt receipt{dest, m.type(), m.check(), 0};
    bus_.send(std::move(msg), b.replyDelayMs, &end); // m is gone from here on
    if (x == 2) {
        // Receipt when the unit acknowledges the message on the bus.
        receipts_.push_back(receipt);
        // The window counts from the moment the message's last byte is on the line.
        receipts_.back().until = end + b.answerWindowMs;
    } else if (x == 7) {
        // An answer will follow; the PC polls for it.
        expectUntil_ = std::max(expectUntil_, end + b.answerWindowMs);
        // Windows of overlapping requests merge and only ever grow here, while only the latest
        // destination can close the window early.
        expectFrom_ = dest;
    } else {
        // Fire and forget: receipt once the message is out on the line.
        replyAt(end, {RpReceipt});
    }
}

void Configurator::poll() {
    ++stats_.polls;
    // A queued answer goes out before anything else is considered, one per poll.
    if (!queue_.empty()) {
        deliverFront();
        return;
    }
    // With holdPolls, a poll during the answer window gets the poll-again code and is held. The
    // hold ends either when enqueue delivers an arriving answer or when releaseHeldPoll finds the
    // window over.
    if (installation_->behaviour.holdPolls && now() < expectUntil_) {
        pollHeld_ = true;
        reply({pollAgainCode()});
        cancel(holdTimer_);
        holdTimer_ = post(expectUntil_, [this] { releaseHeldPoll(); });
        return;
    }
    reply({RpNothing});
}

void Configurator::releaseHeldPoll() {
    if (!pollHeld_)
        return;
    // A busy message may have extended the window since this timer was set, so the hold is
    // re-armed rather than ended early.
    if (now() < expectUntil_) {
        holdTimer_ = post(expectUntil_, [this] { releaseHeldPoll(); });
        return;
    }
    pollHeld_ = false;
    reply({RpNothing});
}

void Configurator::deliverFront() {
    Bytes r{RpMessage};
    r.insert(r.end(), queue_.front().begin(), queue_.front().end());
    queue_.pop_front();
    reply(std::move(r));
    afterDelivery();
}

void Configurator::afterDelivery() {
    // Scan progress waits until every answer found so far is with the PC, so that it never
    // reports an ID beyond a unit the PC has not yet seen.
    if (queue_.empty() && pendingProgress_) {
        reply({RpScanProgress, *pendingProgress_, static_cast<uint8_t>(scanFound_)});
        pendingProgress_.reset();
    }
}

void Configurator::heard(const Bytes& msg, const UnitFirmware* from) {
    if (boot_.hasPort())
        return; // the firmware is not running
    const ConfiguratorBehaviour& b = installation_->behaviour;
    if (!isWellFormed(msg)) {
        // With passBadCheckBytes, a message whose sum or length byte is wrong still passes if it
        // has at least 7 bytes; otherwise it is counted and dropped.
        if (!b.passBadCheckBytes || msg.size() < kMinMessage) {
            ++stats_.badCheckBytes;
            return;
        }
    }
    const MessageView m(msg);
    const uint8_t own = address();
    if (m.type() == MsgAck && m.dest() == own) {
        const int64_t t = now();
        // Expired receipts are purged first, so a late acknowledgement cannot complete one.
        std::erase_if(receipts_, [t](const PendingReceipt& r) { return r.until < t; });
        // An acknowledgement carries the acknowledged message's type in its code byte and that
        // message's check byte at byte 6.
        auto it = std::find_if(receipts_.begin(), receipts_.end(), [&](const PendingReceipt& r) {
            return r.unit == m.src() && r.type == m.code() && r.check == m.at(6);
        });
        if (it != receipts_.end()) {
            receipts_.erase(it);
            reply({RpReceipt});
            // pushAcks also forwards the acknowledgement itself to the PC as an RpMessage.
            if (b.pushAcks) {
                Bytes r{RpMessage};
                r.insert(r.end(), msg.begin(), msg.end());
                reply(std::move(r));
            }
            // The acknowledging unit claims the ID if nobody has answered yet.
            if (auto owner = answering_.find(m.src()); owner != answering_.end() && !owner->second)
                owner->second = from;
            return;
        }
    }
    // Outside monitor mode, only messages to the configurator's own address go further.
    if (m.dest() != own && !monitor_)
        return;
    // Receive mode kCollectAll skips this check and passes answers from every unit with the same
    // ID.
    if (m.dest() == own && receiveMode_ != kCollectAll) {
        // The first unit to answer since the PC's last message to that ID has the line; what a
        // second unit with the same ID sends is lost.
        auto it = answering_.find(m.src());
        if (it != answering_.end()) {
            if (!it->second) {
                it->second = from;
            } else if (it->second != from) {
                ++stats_.duplicates;
                return;
            }
        }
    }
    // An answer from the awaited unit closes the window at once. A busy message extends it by its
    // code byte in milliseconds, so code 40 keeps polls held for 40 ms more.
    if (m.type() == MsgAnswer && m.src() == expectFrom_)
        expectUntil_ = std::min(expectUntil_, now());
    if (m.type() == MsgBusy)
        expectUntil_ = std::max(expectUntil_, now() + m.code());
    // Type answers counted during a scan feed the found count in the progress reports.
    if (scanning_ && m.type() == MsgAnswer && m.code() == kTypeAnswer)
        ++scanFound_;
    enqueue(msg);
}

void Configurator::enqueue(Bytes msg) {
    // Once the queue holds kQueueLimit messages, newer ones are counted as overflow and lost.
    if (queue_.size() >= kQueueLimit) {
        ++stats_.overflow;
        return;
    }
    queue_.push_back(std::move(msg));
    // A held poll is answered with this message at once instead of the poll-again code.
    if (pollHeld_) {
        pollHeld_ = false;
        cancel(holdTimer_);
        deliverFront();
        return;
    }
    // Tell the PC that something waits; it polls for it.
    reply({pollAgainCode()});
}

void Configurator::startScan(uint8_t first, uint8_t last) {
    if (installation_->shortOnLineD) {
        reply({RpLineError, 0});
        return;
    }
    cancel(scanTimer_);
    scanning_ = true;
    // ID 0 is never queried; the scan starts at 1 at the lowest.
    scanNext_ = std::max<int>(first, 1);
    scanLast_ = last;
    scanFound_ = 0;
    scanSinceProgress_ = 0;
    pendingProgress_.reset();
    scanTimer_ = post(now() + installation_->behaviour.replyDelayMs, [this] { scanStep(); });
}

void Configurator::scanStep() {
    if (!scanning_)
        return;
    const ConfiguratorBehaviour& b = installation_->behaviour;
    // IDs stop at 254 even when last is 255.
    if (scanNext_ > std::min(scanLast_, 254)) {
        finishScan();
        return;
    }
    const auto id = static_cast<uint8_t>(scanNext_++);
    answering_[id] = nullptr;
    // Sends the type query (command 9) from the configurator's address; if the line is shorted,
    // the scan ends with a line error.
    if (!bus_.send(makeMessage(MsgRequest, id, address(), 0, 9), 0)) {
        scanning_ = false;
        reply({RpLineError, 0});
        return;
    }
    // Every scanProgressEvery IDs, a progress report names the ID just queried.
    if (++scanSinceProgress_ >= b.scanProgressEvery) {
        scanSinceProgress_ = 0;
        progress(id);
    }
    scanTimer_ = post(now() + b.scanStepMs, [this] { scanStep(); });
}

void Configurator::finishScan() {
    // The last answers may still be on the line: end once it has been quiet for one step.
    const int64_t quietFrom = bus_.freeAt() + installation_->behaviour.scanStepMs;
    // Answers arriving meanwhile push bus_.freeAt() later, so each call re-checks and waits again
    // if needed.
    if (now() < quietFrom) {
        scanTimer_ = post(quietFrom, [this] { finishScan(); });
        return;
    }
    // A stop frame received during the wait has already ended the scan, and then no final report
    // is sent.
    if (!scanning_)
        return;
    scanning_ = false;
    progress(static_cast<uint8_t>(scanLast_));
}

void Configurator::progress(uint8_t id) {
    // With answers still queued, the report is parked until afterDelivery finds the queue empty.
    if (queue_.empty())
        reply({RpScanProgress, id, static_cast<uint8_t>(scanFound_)});
    else
        pendingProgress_ = id;
}

Bytes Configurator::settingsData() const {
    const ConfiguratorSetup& s = installation_->configurator;
    // Bytes 7..15 stay 0xFF.
    Bytes d(kSettingsSize, 0xFF);
    d[0] = s.address;
    d[1] = receiveMode_;
    d[2] = s.setting;
    d[3] = static_cast<uint8_t>(s.hardware);
    // The year is stored as an offset from 2000, so 2023 becomes 23.
    d[4] = static_cast<uint8_t>(s.firmwareDate.year() - 2000);
    d[5] = static_cast<uint8_t>(s.firmwareDate.month());
    d[6] = static_cast<uint8_t>(s.firmwareDate.day());
    return d;
}

uint8_t Configurator::pollAgainCode() {
    switch (installation_->behaviour.pollAgain) {
    case PollAgain::Four:
        return 4;
    case PollAgain::Seven:
        return 7;
    case PollAgain::Mix:
        // Mix alternates across calls, starting with 4: 4, 7, 4, 7 …
        return (pollAgainCount_++ % 2) ? 7 : 4;
    }
    return 7;
}

void Configurator::reply(Bytes bytes) {
    replyAt(now(), std::move(bytes));
}

void Configurator::replyAt(int64_t atMs, Bytes bytes) {
    const int delay = installation_->behaviour.replyDelayMs;
    // A reply that is due now or overdue still goes out only after replyDelayMs; a later one adds
    // the same delay from its own time.
    if (atMs <= now()) {
        send(std::move(bytes), now() + delay);
        return;
    }
    // Queued output never overtakes what is before it; a later reply waits for its time here.
    post(atMs, [this, bytes = std::move(bytes), delay]() mutable { send(std::move(bytes), now() + delay); });
}

} // namespace vesk::sim
