#pragma once

#include "link/Bluetooth.h"

#include <QString>

#include <optional>

namespace vesk {

// Class of device as the radio reports it, rebuilt from QtBluetooth's split fields: service
// classes (bits 16..23), major class (bits 8..12), minor class (bits 2..7).
int ClassOfDeviceFromParts(int serviceClasses, int majorClass, int minorClass);

#ifdef VESK_HAVE_QTBLUETOOTH

// BluetoothStack over QtBluetooth (BlueZ). QtBluetooth delivers results through the event loop
// of the thread its objects live on, so every inquiry and service lookup runs in a short-lived
// thread of its own with its own loop: callers may block (the search window's thread, veskctl,
// the link thread) without that loop running anything else of theirs. The stream itself is a
// kernel RFCOMM socket that the link thread blocks on directly.
class QtBluetoothStack final : public BluetoothStack {
public:
    static constexpr int kInquiryMs = 10240; // a standard inquiry: 8 x 1.28 s
    static constexpr int kServiceLookupMs = 15000;
    static constexpr int kConnectMs = 15000;

    // The kernel lists its radios under /sys/class/bluetooth; without any there is no point in
    // asking BlueZ (which only complains on a system without it).
    explicit QtBluetoothStack(QString radioClassDir = QStringLiteral("/sys/class/bluetooth"));

    bool radioPresent() override;
    std::vector<BtDevice> inquiry(QString& error) override;
    // The serial-port service's channel as the device's service records give it; the channel
    // passed in when the device has no such record (most serial modules sit on channel 1).
    std::unique_ptr<Transport> connectRfcomm(const QString& address, int channel, QString& error) override;

private:
    std::optional<int> serialPortChannel(const QString& address);

    QString radioClassDir_;
};

#endif

} // namespace vesk
