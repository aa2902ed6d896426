#pragma once

#include "link/Adapters.h"

#include <QString>

#include <memory>

namespace vesk {

// FTDI adapters reached through libftdi1: those that have no tty bound (the tty source lists the
// others, so none appears twice). Locations are "ftdi:BUS-PORT.PORT...". In a build without
// libftdi1 the source lists nothing.
std::unique_ptr<AdapterSource> MakeLibftdiAdapterSource(const QString& sysRoot = QStringLiteral("/sys"));

// True when the USB device named like "1-2.3" has a tty bound under sysRoot.
bool UsbDeviceHasTty(const QString& usbName, const QString& sysRoot);

} // namespace vesk
