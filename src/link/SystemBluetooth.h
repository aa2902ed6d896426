#pragma once

#include "link/Bluetooth.h"

#include <QString>

#include <memory>

namespace vesk {

// The PC's own Bluetooth: QtBluetooth on BlueZ for the radio, the inquiry and the service
// lookup, and the kernel's RFCOMM sockets for the stream. nullptr when the program was built
// without QtBluetooth (then "Bluetooth" is never listed). The radios are looked up under
// sysRoot + "/class/bluetooth".
std::unique_ptr<BluetoothStack> MakeSystemBluetoothStack(const QString& sysRoot = QStringLiteral("/sys"));

} // namespace vesk
