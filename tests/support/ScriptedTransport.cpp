/*
 * Implements the scripted transport. Scheduled deliveries wait in pending_, sorted by virtual
 * time, and release() moves every due one into rx_ before reads, queue checks, purges and waits.
 * Writes are recorded and passed to onWrite, which may schedule replies. Once failWith sets a
 * status other than Ok, every call except waitReadable and close returns it.
 */
#include "support/ScriptedTransport.h"

#include <algorithm>

namespace vesk::test {

void ScriptedTransport::deliverAt(int64_t timeMs, Bytes bytes) {
    // upper_bound places the new delivery after any with the same time, so deliveries due together
    // arrive in the order they were scheduled.
    auto it = std::upper_bound(pending_.begin(), pending_.end(), timeMs,
                               [](int64_t t, const Pending& p) { return t < p.at; });
    pending_.insert(it, Pending{timeMs, std::move(bytes)});
}

void ScriptedTransport::release() {
    // A delivery is due when its time is at or before the current virtual time.
    while (!pending_.empty() && pending_.front().at <= clock_.nowMs()) {
        rx_.insert(rx_.end(), pending_.front().bytes.begin(), pending_.front().bytes.end());
        pending_.pop_front();
    }
}

FtStatus ScriptedTransport::configure(const LineSettings& s) {
    if (failure_ != FtStatus::Ok)
        return failure_;
    settings = s;
    return FtStatus::Ok;
}

FtStatus ScriptedTransport::write(std::span<const uint8_t> data, size_t& sent) {
    // The count is zeroed before the failure check, so a failing call reports no bytes moved.
    sent = 0;
    if (failure_ != FtStatus::Ok)
        return failure_;
    Bytes frame(data.begin(), data.end());
    // The frame is recorded before onWrite runs, so handlers that inspect written already find it.
    written.push_back(frame);
    sent = data.size();
    if (onWrite)
        onWrite(frame);
    return FtStatus::Ok;
}

FtStatus ScriptedTransport::read(std::span<uint8_t> data, size_t& got) {
    got = 0;
    if (failure_ != FtStatus::Ok)
        return failure_;
    release();
    while (got < data.size() && !rx_.empty()) {
        data[got++] = rx_.front();
        rx_.pop_front();
    }
    return FtStatus::Ok;
}

FtStatus ScriptedTransport::queueStatus(size_t& rx, size_t& tx) {
    // tx is always 0 here; only rx reflects arrived bytes.
    rx = tx = 0;
    if (failure_ != FtStatus::Ok)
        return failure_;
    release();
    rx = rx_.size();
    return FtStatus::Ok;
}

FtStatus ScriptedTransport::purge(bool rx, bool) {
    if (failure_ != FtStatus::Ok)
        return failure_;
    ++purges;
    if (rx) {
        // Releasing first means deliveries that are already due are discarded too; later ones
        // still arrive.
        release();
        rx_.clear();
    }
    return FtStatus::Ok;
}

bool ScriptedTransport::waitReadable(int timeoutMs) {
    release();
    if (!rx_.empty())
        return true;
    // The clock jumps to the earlier of the deadline and the next delivery. At 100 ms with a 50 ms
    // timeout and a delivery due at 120, it moves to 120 and returns true; a negative timeout
    // counts as 0.
    const int64_t deadline = clock_.nowMs() + std::max(timeoutMs, 0);
    const int64_t next = pending_.empty() ? deadline : std::min(deadline, pending_.front().at);
    clock_.advanceTo(next);
    release();
    return !rx_.empty();
}

} // namespace vesk::test
