#pragma once

#include "link/Transport.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace vesk {

// One device found by an inquiry.
struct BtDevice {
    QString address; // "00:1A:7D:DA:71:13": six upper-case hex numbers, most significant first
    QString name;    // at most 247 characters
    QDateTime lastSeen;
    QDateTime lastUsed;
    bool remembered = false;
    bool authenticated = false;
    bool connected = false;
    int classOfDevice = 0; // the raw 24-bit class of device
    int channel = 1;       // RFCOMM channel to use

    int deviceClass() const { return classOfDevice & 0x1FFC; }
    int majorClass() const { return classOfDevice & 0x1F00; }
    int serviceClasses() const { return classOfDevice >> 13; }
};

// The PC's Bluetooth radio and RFCOMM sockets. Backends: QtBluetooth on BlueZ, and the simulator.
class BluetoothStack {
public:
    virtual ~BluetoothStack() = default;

    virtual bool radioPresent() = 0;
    // Blocking inquiry; runs on the inquiry thread. With no radio the error text is
    // "cannot find bluetooth RF device" and the list is empty.
    virtual std::vector<BtDevice> inquiry(QString& error) = 0;
    // A stream to the device's serial-port service (RFCOMM); nullptr with the error text
    // ("Cannot create socket", "Cannot connect") on failure. Reads wait at most 300 ms.
    virtual std::unique_ptr<Transport> connectRfcomm(const QString& address, int channel, QString& error) = 0;
};

} // namespace vesk
