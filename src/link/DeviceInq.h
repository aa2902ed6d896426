#pragma once

#include "link/Bluetooth.h"

#include <QString>

#include <vector>

namespace vesk {

// The result of the last Bluetooth inquiry, kept for the whole run: the search walks it and
// connecting a listed controller looks its address up in it.
class TDeviceINQ {
public:
    static const QString kNoRadioText; // "cannot find bluetooth RF device"

    QString error;
    std::vector<BtDevice> devices;

    // Empties the error and the list, then runs the inquiry of the stack.
    void run(BluetoothStack& stack);
    // Takes over the outcome of an inquiry that ran elsewhere (on the search window's thread).
    void assign(std::vector<BtDevice> found, QString errorText);
    // The device with that address (compared without regard to case), or nullptr.
    const BtDevice* find(const QString& address) const;
};

} // namespace vesk
