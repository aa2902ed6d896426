#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vesk::sim {

// The device at the far end of one simulated adapter (a configurator with its bus, a controller's
// USB port, a USB RFID reader, a Bluetooth peer, a bootloader). A small discrete-event model:
// bytes from the PC arrive with a time stamp; the device schedules output bytes and actions at
// future times; the transport asks what is due by "now". Nothing here reads a clock, so the same
// device runs under a virtual clock in tests and under the real one in the demo and on a pty.
class SimEndpoint {
public:
    using Action = std::function<void()>;

    virtual ~SimEndpoint() = default;

    // Bytes written by the PC at time nowMs.
    void fromHost(std::span<const uint8_t> bytes, int64_t nowMs);
    // Runs the actions due by nowMs, each at its own time, and moves output that is due to the
    // receive queue.
    void runUntil(int64_t nowMs);
    // The earliest time at which something is still to happen, if anything is.
    std::optional<int64_t> nextEvent() const;

    size_t pending() const { return out_.size(); }
    size_t take(std::span<uint8_t> out);
    void purgeOutput();
    void purgeInput() {}

    // The adapter was opened by the PC (a new transport or a client on the pty).
    virtual void opened(int64_t nowMs);

    // The time of the input or action being handled.
    int64_t now() const { return now_; }

    // Runs action at atMs (not before the current time); actions due at the same time run in the
    // order they were posted. The handle cancels it.
    uint64_t post(int64_t atMs, Action action);
    void cancel(uint64_t handle);

    // Adapter pulled out: the transport fails every call with an I/O error. Atomic because the
    // device list looks at it from another thread than the one using the adapter.
    std::atomic<bool> pulled{false};
    // 0: output bytes are due at once; otherwise they are paced at this baud rate (10 bits/byte).
    int pacedBaud = 0;

protected:
    // Handle bytes from the PC; may call send() and post().
    virtual void onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) = 0;
    // Called for each timer set with setTimer() when it is due.
    virtual void onTimer(int /*id*/, int64_t /*nowMs*/) {}

    // Output that becomes readable by the PC at atMs; never overtakes output sent before it.
    void send(std::vector<uint8_t> bytes, int64_t atMs);
    // A named timer: setting it again moves it.
    void setTimer(int id, int64_t atMs);
    void cancelTimer(int id);

private:
    struct Scheduled {
        int64_t at;
        uint8_t byte;
    };
    using Key = std::pair<int64_t, uint64_t>; // time, posting order
    std::map<Key, Action> actions_;
    std::map<int, uint64_t> timers_;    // timer id -> action handle
    std::map<uint64_t, int64_t> dueAt_; // handle -> time, to find it in actions_
    uint64_t nextHandle_ = 1;
    std::deque<Scheduled> scheduled_; // in time order
    std::deque<uint8_t> out_;
    int64_t lastByteAtUs_ = 0;
    int64_t now_ = 0;
};

} // namespace vesk::sim
