/*
 * Simulates the PC's Bluetooth stack over the installation's air model. inquiry() sleeps the clock
 * for the configured inquiry time and reports the peers that are on the air. connectRfcomm()
 * resolves an address to a peer and wraps a new Ardel2015BluetoothPort in an RfcommTransport.
 * Every connection shares the stack's behaviour object, and the most recent port is held only
 * weakly.
 */
#include "sim/SimBluetooth.h"

#include "sim/Ardel2015Controller.h"
#include "sim/SimTransport.h"

namespace vesk::sim {

namespace {

// The program's stream over one connection: a simulated transport whose waits stop at the
// socket's receive time-out.
class RfcommTransport final : public Transport {
public:
    RfcommTransport(std::shared_ptr<SimEndpoint> endpoint, Clock& clock)
        : inner_(std::move(endpoint), clock) {}

    FtStatus configure(const LineSettings& settings) override { return inner_.configure(settings); }
    FtStatus write(std::span<const uint8_t> data, size_t& sent) override { return inner_.write(data, sent); }
    FtStatus read(std::span<uint8_t> data, size_t& got) override { return inner_.read(data, got); }
    FtStatus queueStatus(size_t& rx, size_t& tx) override { return inner_.queueStatus(rx, tx); }
    FtStatus purge(bool rx, bool tx) override { return inner_.purge(rx, tx); }
    // Every other call forwards to SimTransport unchanged. Here a wait of 1000 ms returns false
    // after at most 300 ms if nothing arrived, so a caller that wants longer must wait again.
    bool waitReadable(int timeoutMs) override {
        return inner_.waitReadable(std::min(timeoutMs, SimBluetooth::kReceiveTimeoutMs));
    }
    FtStatus close() override { return inner_.close(); }

private:
    SimTransport inner_;
};

} // namespace

SimBluetooth::SimBluetooth(std::shared_ptr<Installation> installation, Clock& clock)
    : installation_(std::move(installation)), clock_(clock) {}

bool SimBluetooth::radioPresent() {
    return installation_->bluetooth.radio;
}

std::vector<BtDevice> SimBluetooth::inquiry(QString& error) {
    error.clear();
    std::vector<BtDevice> out;
    const BluetoothAir& air = installation_->bluetooth;
    if (!air.radio) {
        error = QStringLiteral("cannot find bluetooth RF device");
        return out;
    }
    // The wait comes before the peer scan, so an inquiry that finds nothing still costs inquiryMs.
    clock_.sleepMs(air.inquiryMs);
    for (const BluetoothPeer& p : air.peers) {
        // A controller whose module is switched off is not on the air.
        if (p.controller && !p.controller->bluetoothOn())
            continue;
        BtDevice d;
        d.address = bluetoothAddressText(p.address);
        // Names longer than 247 characters are cut to their first 247.
        d.name = p.name.left(247);
        d.classOfDevice = p.classOfDevice;
        d.remembered = p.remembered;
        d.authenticated = p.authenticated;
        // Every listed device reports channel 1; connectRfcomm() checks only that the channel is
        // at least 1.
        d.channel = 1;
        out.push_back(std::move(d));
    }
    return out;
}

std::unique_ptr<Transport> SimBluetooth::connectRfcomm(const QString& address, int channel, QString& error) {
    error.clear();
    if (!installation_->bluetooth.radio) {
        error = QStringLiteral("Cannot create socket");
        return nullptr;
    }
    // The connect delay is paid before the address is checked, so a failed connect also takes
    // connectMs.
    clock_.sleepMs(connectMs);
    const auto parsed = parseBluetoothAddress(address);
    // An address that does not parse and one with no matching peer both end in "Cannot connect".
    const BluetoothPeer* peer = parsed ? installation_->bluetooth.find(*parsed) : nullptr;
    // Only a controller with its module on offers the serial-port service.
    if (channel < 1 || !peer || !peer->controller || !peer->controller->bluetoothOn()) {
        error = QStringLiteral("Cannot connect");
        return nullptr;
    }
    auto port = std::make_shared<Ardel2015BluetoothPort>(
        std::shared_ptr<Ardel2015Controller>(installation_, peer->controller), behaviour);
    // Moves the new port's time up to now, so actions it posts are not scheduled in the past.
    port->opened(clock_.nowMs());
    last_ = port;
    return std::make_unique<RfcommTransport>(port, clock_);
}

} // namespace vesk::sim
