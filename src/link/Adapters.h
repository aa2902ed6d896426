#pragma once

#include "link/Transport.h"

#include <QString>

#include <memory>
#include <vector>

namespace vesk {

// One attached adapter as the device list shows it.
struct AdapterInfo {
    QString description;          // the USB description string, or "Obsazeno - nelze zjistit"
    bool descriptionKnown = true; // false when the description could not be read
    QString location;             // how to open it: "serial:/dev/ttyUSB0", "ftdi:1-2", "sim:demo/0"
};

// A place adapters come from: FTDI ttys, libftdi1, ports named with --port, the simulator.
class AdapterSource {
public:
    virtual ~AdapterSource() = default;
    virtual std::vector<AdapterInfo> list() = 0;
    // The opened transport, or nullptr with status set (DeviceNotFound, DeviceNotOpened, ...).
    virtual std::unique_ptr<Transport> open(const AdapterInfo& adapter, FtStatus& status) = 0;
    // A remark about the last open that the user may want to see (not an error), once.
    virtual QString takeOpenNote() { return {}; }
};

} // namespace vesk
