/*
 * Adapts a SimEndpoint to the Transport interface. Each call first answers InvalidHandle once
 * closed and IoError while the adapter is pulled. It then advances the endpoint to the clock's
 * current time before reading its output. close() marks only this transport; the endpoint and its
 * state live on for the next open.
 */
#include "sim/SimTransport.h"

#include <algorithm>

namespace vesk::sim {

SimTransport::SimTransport(std::shared_ptr<SimEndpoint> endpoint, Clock& clock)
    : endpoint_(std::move(endpoint)), clock_(clock) {}

FtStatus SimTransport::configure(const LineSettings& settings) {
    if (closed_)
        return FtStatus::InvalidHandle;
    if (endpoint_->pulled)
        return FtStatus::IoError;
    settings_ = settings;
    return FtStatus::Ok;
}

FtStatus SimTransport::write(std::span<const uint8_t> data, size_t& sent) {
    sent = 0;
    if (closed_)
        return FtStatus::InvalidHandle;
    if (endpoint_->pulled)
        return FtStatus::IoError;
    // Bytes reach the endpoint at once, stamped with the current time, so sent is always the full
    // size.
    endpoint_->fromHost(data, clock_.nowMs());
    sent = data.size();
    return FtStatus::Ok;
}

FtStatus SimTransport::read(std::span<uint8_t> data, size_t& got) {
    got = 0;
    if (closed_)
        return FtStatus::InvalidHandle;
    if (endpoint_->pulled)
        return FtStatus::IoError;
    endpoint_->runUntil(clock_.nowMs());
    got = endpoint_->take(data);
    return FtStatus::Ok;
}

FtStatus SimTransport::queueStatus(size_t& rx, size_t& tx) {
    rx = tx = 0;
    if (closed_)
        return FtStatus::InvalidHandle;
    if (endpoint_->pulled)
        return FtStatus::IoError;
    endpoint_->runUntil(clock_.nowMs());
    rx = endpoint_->pending();
    return FtStatus::Ok;
}

// The transmit flag is ignored: write() has already handed every byte to the endpoint, so nothing
// waits to be sent.
FtStatus SimTransport::purge(bool rx, bool) {
    if (closed_)
        return FtStatus::InvalidHandle;
    if (endpoint_->pulled)
        return FtStatus::IoError;
    if (rx) {
        endpoint_->runUntil(clock_.nowMs());
        endpoint_->purgeOutput();
    }
    return FtStatus::Ok;
}

bool SimTransport::waitReadable(int timeoutMs) {
    if (closed_ || endpoint_->pulled) {
        // Even when closed or pulled, the call sleeps the full time-out before answering false.
        clock_.sleepMs(timeoutMs);
        return false;
    }
    // A negative time-out counts as 0: one check for output, then false without sleeping.
    const int64_t deadline = clock_.nowMs() + std::max(timeoutMs, 0);
    for (;;) {
        const int64_t now = clock_.nowMs();
        endpoint_->runUntil(now);
        if (endpoint_->pending() > 0)
            return true;
        if (now >= deadline)
            return false;
        const auto next = endpoint_->nextEvent();
        // Sleeps to the next event, at least 1 ms and at most to the deadline: now 100, next event
        // 130, deadline 150 sleeps 30; with no event it sleeps 50.
        const int64_t until = next ? std::min(deadline, std::max(*next, now + 1)) : deadline;
        clock_.sleepMs(static_cast<int>(until - now));
    }
}

FtStatus SimTransport::close() {
    closed_ = true;
    return FtStatus::Ok;
}

} // namespace vesk::sim
