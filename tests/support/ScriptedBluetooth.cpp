/*
 * Implements the scripted Bluetooth stack. inquiry counts calls and returns the test's devices and
 * error text. connectRfcomm records every attempt, then either refuses with the scripted text or
 * hands out a new ScriptedTransport on the shared virtual clock.
 */
#include "support/ScriptedBluetooth.h"

#include "link/DeviceInq.h"

namespace vesk::test {

std::vector<BtDevice> ScriptedBluetooth::inquiry(QString& error) {
    ++inquiries;
    // Without a radio the inquiry returns no devices and the no-radio text, whatever devices are
    // set.
    if (!radio) {
        error = TDeviceINQ::kNoRadioText;
        return {};
    }
    error = inquiryError;
    return devices;
}

std::unique_ptr<Transport> ScriptedBluetooth::connectRfcomm(const QString& address, int channel,
                                                            QString& error) {
    connects.emplace_back(address, channel);
    if (auto it = refuse.find(address); it != refuse.end()) {
        error = it->second;
        return nullptr;
    }
    auto socket = std::make_unique<ScriptedTransport>(clock_);
    lastSocket = socket.get();
    // onConnect runs before the socket is returned, so its scripting is in place before the
    // caller's first write.
    if (onConnect)
        onConnect(address, *socket);
    return socket;
}

BtDevice ScriptedBluetooth::device(const char* address, const char* name, int classOfDevice) {
    BtDevice d;
    d.address = QString::fromLatin1(address);
    d.name = QString::fromUtf8(name);
    d.classOfDevice = classOfDevice;
    return d;
}

} // namespace vesk::test
