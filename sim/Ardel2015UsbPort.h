#pragma once

#include "sim/ArdelDirectPort.h"
#include "sim/Bootloader.h"

namespace vesk::sim {

inline constexpr const char* kArdel2015UsbDescription = "Pristupovy system v.2";

// The USB port of an Ardel 2015 controller ("Pristupovy system v.2"): bus messages as they are,
// both ways, at 115200 Bd. A message is taken by its own length byte; a length below 7 or a wrong
// check byte costs one byte and the search goes on from the next, and a complete message further
// on is taken rather than waiting for a start whose length may be noise. Half a message is
// forgotten after 50 ms of silence. After the restart message (command 11) the controller's
// bootloader has the port for its window (see Bootloader).
class Ardel2015UsbPort final : public ArdelDirectPort {
public:
    static constexpr int kBaud = 115200;
    static constexpr int kFrameTimeoutMs = 50;

    explicit Ardel2015UsbPort(std::shared_ptr<Ardel2015Controller> controller);

    void opened(int64_t nowMs) override;
    Bootloader& bootloader() { return boot_; }

protected:
    void onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) override;
    void onTimer(int id, int64_t nowMs) override;
    Bytes encode(const Bytes& msg) override { return msg; }

private:
    void scan(int64_t nowMs);

    Bytes rx_;
    Bootloader boot_;
};

} // namespace vesk::sim
