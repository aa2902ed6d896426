#pragma once

#include "link/Bluetooth.h"
#include "base/Clock.h"
#include "sim/Ardel2015BluetoothPort.h"
#include "sim/Installation.h"

#include <memory>

namespace vesk::sim {

// The PC's Bluetooth radio over a simulated installation: an inquiry lists what is in range
// (controllers with their modules switched on, and other devices), and an RFCOMM connection to a
// listed controller is a fresh Ardel2015BluetoothPort on it. Reads through the returned transport
// wait at most 300 ms each, as the program's socket does.
class SimBluetooth final : public BluetoothStack {
public:
    static constexpr int kReceiveTimeoutMs = 300;

    SimBluetooth(std::shared_ptr<Installation> installation, Clock& clock);

    bool radioPresent() override;
    std::vector<BtDevice> inquiry(QString& error) override;
    std::unique_ptr<Transport> connectRfcomm(const QString& address, int channel, QString& error) override;

    // The modules' line end, latency and faults; shared by every connection.
    std::shared_ptr<BluetoothLinkBehaviour> behaviour = std::make_shared<BluetoothLinkBehaviour>();
    int connectMs = 100; // how long a connection takes to come up
    // The link of the last connection (for tests).
    std::shared_ptr<Ardel2015BluetoothPort> lastConnection() const { return last_.lock(); }
    Installation& installation() { return *installation_; }

private:
    std::shared_ptr<Installation> installation_;
    Clock& clock_;
    std::weak_ptr<Ardel2015BluetoothPort> last_;
};

} // namespace vesk::sim
