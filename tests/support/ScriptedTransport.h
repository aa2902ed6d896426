#pragma once

#include "base/Clock.h"
#include "link/Transport.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace vesk::test {

using Bytes = std::vector<uint8_t>;

// A transport whose peer is the test: it records every write and delivers scripted bytes at
// given virtual times. waitReadable() advances the virtual clock to the next delivery.
class ScriptedTransport final : public Transport {
public:
    explicit ScriptedTransport(VirtualClock& clock) : clock_(clock) {}

    void deliverAt(int64_t timeMs, Bytes bytes);
    void deliverAfter(int delayMs, Bytes bytes) { deliverAt(clock_.nowMs() + delayMs, std::move(bytes)); }
    // Called for each write; may schedule replies.
    std::function<void(const Bytes& frame)> onWrite;
    // Every call from now on fails with this status (FtStatus::IoError: adapter pulled).
    void failWith(FtStatus status) { failure_ = status; }

    std::vector<Bytes> written;
    LineSettings settings;
    int purges = 0;

    FtStatus configure(const LineSettings& s) override;
    FtStatus write(std::span<const uint8_t> data, size_t& sent) override;
    FtStatus read(std::span<uint8_t> data, size_t& got) override;
    FtStatus queueStatus(size_t& rx, size_t& tx) override;
    FtStatus purge(bool rx, bool tx) override;
    bool waitReadable(int timeoutMs) override;
    FtStatus close() override { return FtStatus::Ok; }

private:
    struct Pending {
        int64_t at;
        Bytes bytes;
    };
    void release();

    VirtualClock& clock_;
    std::deque<Pending> pending_; // ordered by time
    std::deque<uint8_t> rx_;
    FtStatus failure_ = FtStatus::Ok;
};

} // namespace vesk::test
