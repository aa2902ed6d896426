#pragma once

#include "link/BTSerialPortBinding.h"
#include "link/Bluetooth.h"
#include "link/DeviceInq.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vesk {

class Interaction;
class Link;

// The program's Bluetooth side: the stack chosen at start (the system's, or the simulator's
// with --demo), the last inquiry (TDeviceINQ) and the one binding to a controller.
class BluetoothLink {
public:
    // Runs the inquiry for the search. The window program shows its search window meanwhile
    // and runs the inquiry on the window's own thread; without a hook the stack is asked
    // directly on the calling thread.
    using InquiryRunner = std::function<std::vector<BtDevice>(BluetoothStack& stack, QString& error)>;

    BluetoothLink(Link& link, Interaction& ui);
    ~BluetoothLink();

    // nullptr: no Bluetooth at all (the item "Bluetooth" is never listed).
    void setStack(BluetoothStack* stack);
    BluetoothStack* stack() const { return stack_; }
    InquiryRunner inquiryRunner;

    // Looks for the radio now and remembers the outcome (radioFound).
    bool checkRadio();
    // The outcome of the last check: at start-up, and whenever "Bluetooth" was chosen.
    bool radioFound() const { return radioFound_; }

    // The inquiry of the search (through inquiryRunner); the outcome stays in devices().
    void inquire();
    const TDeviceINQ& devices() const { return inq_; }
    TDeviceINQ& devices() { return inq_; }

    // Connecting a listed controller: the address must be in the last inquiry ("Zařízení
    // nenalezeno"); the binding is created with that device's channel, its error text shown.
    // True when the socket is connected (then 200 ms pass for the module to settle).
    bool connectListed(const QString& address);
    // Binding for the search: created for any address and channel; a creation error is shown
    // and nothing is connected. Use connect() afterwards.
    bool createBinding(const QString& address, int channel);
    // Connects the binding made last; false with its error text.
    bool connect();
    // Destroys the binding (closing its socket), then waits 200 ms.
    void disconnect();
    // Closes the binding without the settling wait (hardware choice changed, program closing).
    void closeSocket();

    bool connected() const { return binding_ && binding_->connected(); }
    BTSerialPortBinding* binding() const { return binding_.get(); }

private:
    Link& link_;
    Interaction& ui_;
    BluetoothStack* stack_ = nullptr;
    bool radioFound_ = false;
    TDeviceINQ inq_;
    std::unique_ptr<BTSerialPortBinding> binding_;
};

} // namespace vesk
