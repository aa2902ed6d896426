/*
 * Gathers host bytes into bus messages by the length byte at offset 3 and hands each complete,
 * well-formed one to the controller through deliver. Bytes are left over after an incomplete
 * message, and 50 ms of silence discards them. While the bootloader holds the port, host bytes go
 * to it first and only what it leaves is parsed. A restart seen during delivery gives the rest of
 * the buffer to the bootloader.
 */
#include "sim/Ardel2015UsbPort.h"

namespace vesk::sim {

namespace {
constexpr int kFrameTimer = 1;
} // namespace

Ardel2015UsbPort::Ardel2015UsbPort(std::shared_ptr<Ardel2015Controller> controller)
    : ArdelDirectPort(std::move(controller)),
      boot_(*this, BootloaderSetup::ardel2015(),
            [this](Bytes bytes, int64_t atMs) { send(std::move(bytes), atMs); }) {
    pacedBaud = kBaud;
    boot_.onFirmwareStart = [this](int64_t, bool updated) {
        // Only an updated firmware makes the controller start the new one; a plain restart leaves
        // it as it was.
        if (updated)
            this->controller().startNewFirmware(boot_.setup.firmwareAfterUpdate);
    };
}

void Ardel2015UsbPort::opened(int64_t nowMs) {
    SimEndpoint::opened(nowMs);
    // Clearing the buffer and the pending timeout on open keeps half a message from an earlier
    // session from joining the new bytes.
    rx_.clear();
    cancelTimer(kFrameTimer);
}

void Ardel2015UsbPort::onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) {
    if (boot_.hasPort()) {
        // fromHost returns how many leading bytes the bootloader took; only the rest are parsed as
        // messages.
        bytes = bytes.subspan(boot_.fromHost(bytes, nowMs));
        if (bytes.empty())
            return;
    }
    rx_.insert(rx_.end(), bytes.begin(), bytes.end());
    scan(nowMs);
    // The timer is re-armed on every arrival, so only 50 ms without new bytes lets onTimer drop a
    // leftover fragment.
    if (rx_.empty())
        cancelTimer(kFrameTimer);
    else
        setTimer(kFrameTimer, nowMs + kFrameTimeoutMs);
}

void Ardel2015UsbPort::onTimer(int, int64_t) {
    rx_.clear();
}

void Ardel2015UsbPort::scan(int64_t nowMs) {
    const auto completeAt = [this](size_t at) {
        // A candidate at offset at needs its length byte at at+3 to be at least kMinMessage, all
        // its bytes present, and a passing isWellFormed check.
        return rx_.size() - at >= 4 && rx_[at + 3] >= kMinMessage && rx_.size() - at >= rx_[at + 3] &&
               isWellFormed(std::span<const uint8_t>(rx_).subspan(at, rx_[at + 3]));
    };
    while (rx_.size() >= 4) {
        const size_t n = rx_[3];
        if (n >= kMinMessage && rx_.size() < n) {
            // A plausible start still incomplete; a complete message further on wins over it, as
            // a garbled byte may have made up this length.
            size_t at = 1;
            // Example: the buffer starts with length byte 20 but holds only 12 bytes, and a
            // complete message begins at offset 5; the 5 bytes before it are dropped.
            while (at < rx_.size() && !completeAt(at))
                ++at;
            if (at == rx_.size())
                return;
            rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(at));
            continue;
        }
        if (!completeAt(0)) {
            // A bad length or check byte costs one byte, and the search resumes from the next.
            rx_.erase(rx_.begin());
            continue;
        }
        const Bytes taken(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(n));
        rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(n));
        // The restart counter, compared before and after delivery, is the only sign that the
        // message restarted the controller.
        const int restarts = controller().stats().restarts;
        deliver(taken);
        if (controller().stats().restarts != restarts) {
            // The restart hands the port to the bootloader; what follows is its.
            boot_.restart(nowMs);
            rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(boot_.fromHost(rx_, nowMs)));
            if (boot_.hasPort())
                return;
        }
    }
}

} // namespace vesk::sim
