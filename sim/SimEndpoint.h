#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace vesk::sim {

// The device at the far end of one simulated adapter (a configurator with its bus, a controller's
// USB port, a USB RFID reader, a Bluetooth peer, a bootloader). A small discrete-event model:
// bytes from the PC arrive with a time stamp; the device schedules output bytes at future times;
// the transport asks what is due by "now". Nothing here reads a clock, so the same device runs
// under a virtual clock in tests and under the real one in the demo and on a pty.
class SimEndpoint {
public:
    virtual ~SimEndpoint() = default;

    // Bytes written by the PC at time nowMs.
    void fromHost(std::span<const uint8_t> bytes, int64_t nowMs);
    // Runs timers and moves scheduled output that is due by nowMs to the receive queue.
    void runUntil(int64_t nowMs);
    // The earliest time after the last runUntil at which something happens, if any.
    std::optional<int64_t> nextEvent() const;

    size_t pending() const { return out_.size(); }
    size_t take(std::span<uint8_t> out);
    void purgeOutput();
    void purgeInput() {}

    // Adapter pulled out: the transport fails every call with an I/O error.
    bool pulled = false;
    // 0: output bytes are due at once; otherwise they are paced at this baud rate (10 bits/byte).
    int pacedBaud = 0;

protected:
    // Handle bytes from the PC; may call send()/schedule().
    virtual void onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) = 0;
    // Called for each timer set with setTimer() when it is due.
    virtual void onTimer(int /*id*/, int64_t /*nowMs*/) {}

    // Output that becomes readable by the PC at atMs (paced after anything already scheduled).
    void send(std::vector<uint8_t> bytes, int64_t atMs);
    void setTimer(int id, int64_t atMs);
    void cancelTimer(int id);

private:
    struct Scheduled {
        int64_t at;
        uint8_t byte;
    };
    struct Timer {
        int64_t at;
        int id;
    };
    std::deque<Scheduled> scheduled_; // in time order
    std::vector<Timer> timers_;
    std::deque<uint8_t> out_;
    int64_t lastByteAtUs_ = 0;
};

} // namespace vesk::sim
