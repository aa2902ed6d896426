#pragma once

#include "link/Adapters.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vesk {

// The device list: every source's adapters concatenated in the order the sources were added
// (FTDI ttys, libftdi1, user ports, simulator), indexed 0..count-1. count() takes a fresh
// snapshot; descriptions and locations by index come from the last snapshot, so an index stays
// meaningful between the two calls even if an adapter is plugged in meanwhile.
class AdapterCatalog {
public:
    void addSource(std::unique_ptr<AdapterSource> source);

    int count();                                         // GetFTDeviceCount
    std::optional<QString> description(int index) const; // GetFTDeviceDescription; nullopt when unreadable
    std::optional<QString> location(int index) const;    // GetFTDeviceLocation
    // Open_USB_Device_By_Device_Location: the adapter with that location in the last snapshot.
    std::unique_ptr<Transport> open(const QString& location, FtStatus& status);
    // The remark the opening source made, if any (e.g. latency timer left high).
    QString takeOpenNote();

    const std::vector<AdapterInfo>& snapshot() const { return entries_; }

private:
    std::vector<std::unique_ptr<AdapterSource>> sources_;
    std::vector<AdapterInfo> entries_;
    std::vector<AdapterSource*> owners_;
    QString note_;
};

} // namespace vesk
