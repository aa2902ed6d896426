/*
 * Keeps the chosen Bluetooth stack, the last inquiry result and at most one BTSerialPortBinding,
 * and shows errors through the Interaction. A connection goes either createBinding then connect,
 * or connectListed, which first looks the address up in the last inquiry. A new binding or a stack
 * change destroys the previous binding and closes its socket. Connecting and disconnecting both
 * wait 200 ms afterwards.
 */
#include "link/BluetoothLink.h"

#include "base/Interaction.h"
#include "link/Link.h"

namespace vesk {

namespace {
// The module needs a moment after a connection is made or dropped.
constexpr int kSettleMs = 200;
} // namespace

BluetoothLink::BluetoothLink(Link& link, Interaction& ui) : link_(link), ui_(ui) {}

BluetoothLink::~BluetoothLink() {
    closeSocket();
}

void BluetoothLink::setStack(BluetoothStack* stack) {
    closeSocket();
    stack_ = stack;
    radioFound_ = false;
    // A new stack invalidates both the radio check and the devices found through the old stack.
    inq_ = {};
}

bool BluetoothLink::checkRadio() {
    radioFound_ = stack_ && stack_->radioPresent();
    return radioFound_;
}

void BluetoothLink::inquire() {
    inq_.error.clear();
    inq_.devices.clear();
    if (!stack_) {
        inq_.error = TDeviceINQ::kNoRadioText;
        return;
    }
    // With no runner set, the stack is asked on the calling thread.
    if (!inquiryRunner) {
        inq_.run(*stack_);
        return;
    }
    QString error;
    std::vector<BtDevice> found = inquiryRunner(*stack_, error);
    inq_.assign(std::move(found), error);
}

bool BluetoothLink::createBinding(const QString& address, int channel) {
    closeSocket();
    if (!stack_) {
        ui_.showError(BTSerialPortBinding::kCannotCreate);
        return false;
    }
    binding_ = std::make_unique<BTSerialPortBinding>(*stack_, link_, address, channel);
    // A bad channel is reported here, and the binding is dropped so that connect() then returns
    // false.
    if (!binding_->error().isEmpty()) {
        ui_.showError(binding_->error());
        binding_.reset();
        return false;
    }
    return true;
}

bool BluetoothLink::connect() {
    if (!binding_)
        return false;
    const bool ok = binding_->Connect();
    // The settling wait happens even when the connection failed.
    link_.clock().sleepMs(kSettleMs);
    return ok && binding_->connected();
}

bool BluetoothLink::connectListed(const QString& address) {
    const BtDevice* device = inq_.find(address);
    if (!device) {
        ui_.showError(QStringLiteral("Zařízení nenalezeno"));
        return false;
    }
    if (!createBinding(device->address, device->channel))
        return false;
    return connect();
}

void BluetoothLink::disconnect() {
    closeSocket();
    link_.clock().sleepMs(kSettleMs);
}

void BluetoothLink::closeSocket() {
    binding_.reset();
}

} // namespace vesk
