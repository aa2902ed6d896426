#pragma once

#include "link/Bluetooth.h"
#include "support/ScriptedTransport.h"

#include <functional>
#include <map>

namespace vesk::test {

// A Bluetooth stack whose radio, inquiry result and devices are the test's. Connecting to an
// address gives a ScriptedTransport that `onConnect` may script (the device's peer), or fails
// with the text in `refuse` for that address.
class ScriptedBluetooth final : public BluetoothStack {
public:
    explicit ScriptedBluetooth(VirtualClock& clock) : clock_(clock) {}

    bool radio = true;
    std::vector<BtDevice> devices;
    QString inquiryError;
    std::map<QString, QString> refuse; // address -> error text of connectRfcomm
    std::function<void(const QString& address, ScriptedTransport& socket)> onConnect;

    int inquiries = 0;
    std::vector<std::pair<QString, int>> connects; // address, channel of every attempt
    ScriptedTransport* lastSocket = nullptr;       // owned by the link while connected

    bool radioPresent() override { return radio; }
    std::vector<BtDevice> inquiry(QString& error) override;
    std::unique_ptr<Transport> connectRfcomm(const QString& address, int channel, QString& error) override;

    static BtDevice device(const char* address, const char* name, int classOfDevice);

private:
    VirtualClock& clock_;
};

} // namespace vesk::test
