#pragma once

#include "sim/Bootloader.h"
#include "sim/SimEndpoint.h"

namespace vesk::sim {

// A USB device modelled only as far as its bootloader: restart() stands for the restart command
// of its firmware, and once the firmware runs the device takes bytes without answering. For a
// conversation with one bootloader alone; ports with a firmware model embed a Bootloader the
// same way this does.
class BootloaderEndpoint final : public SimEndpoint {
public:
    explicit BootloaderEndpoint(BootloaderSetup setup, int baud = 0);

    Bootloader& bootloader() { return boot_; }
    void restart(int64_t nowMs) { boot_.restart(nowMs); }

    int firmwareStarts = 0;
    bool lastStartUpdated = false;
    Bytes firmwareInput; // what reached the firmware

protected:
    void onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) override;

private:
    Bootloader boot_;
};

} // namespace vesk::sim
