/*
 * Runs a Bluetooth inquiry and keeps the found devices with their addresses normalized, so find
 * can compare an address, trimmed and normalized the same way, against them ignoring case.
 */
#include "link/DeviceInq.h"

#include "link/BluetoothAddress.h"

namespace vesk {

const QString TDeviceINQ::kNoRadioText = QStringLiteral("cannot find bluetooth RF device");

void TDeviceINQ::run(BluetoothStack& stack) {
    // Both are cleared before the inquiry, so they stay empty while it runs.
    error.clear();
    devices.clear();
    QString text;
    std::vector<BtDevice> found = stack.inquiry(text);
    assign(std::move(found), text);
}

void TDeviceINQ::assign(std::vector<BtDevice> found, QString errorText) {
    error = std::move(errorText);
    devices = std::move(found);
    for (BtDevice& d : devices)
        d.address = NormalizeBluetoothAddress(d.address);
}

const BtDevice* TDeviceINQ::find(const QString& address) const {
    const QString wanted = NormalizeBluetoothAddress(address.trimmed());
    for (const BtDevice& d : devices)
        if (d.address.compare(wanted, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

} // namespace vesk
