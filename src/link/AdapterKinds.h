#pragma once

#include "link/Link.h"
#include "link/Transport.h"

#include <QString>

namespace vesk {

class Interaction;

// Description strings that tell the adapter kinds apart.
namespace adapter {
inline const QString kConfiguratorPrefix = QStringLiteral("Vesk configurator"); // 17 characters
inline const QString kConfiguratorV2 = QStringLiteral("Vesk configurator v2");
inline const QString kRfidReaderPrefix = QStringLiteral("USB RFID Reader"); // 15 characters
inline const QString kArdelPrefix = QStringLiteral("Pristupovy system");    // 17 characters
inline const QString kArdelV1 = QStringLiteral("Pristupovy system v.1");
inline const QString kArdel2015 = QStringLiteral("Pristupovy system v.2");
inline const QString kBluetoothItem = QStringLiteral("Bluetooth");
inline const QString kUnreadable = QStringLiteral("Obsazeno - nelze zjistit");
} // namespace adapter

// The kind a description selects (AdapterConfigurator, AdapterUsbRfidReader, AdapterArdelV1Usb,
// AdapterArdel2015Usb), or AdapterNone.
int AdapterKindForDescription(const QString& description);
// Baud and time-outs of a USB adapter kind (8N1, no flow control for all).
LineSettings LineSettingsForKind(int kind);

// True when the selected hardware shares a bit with `mask`; otherwise explains (unless no
// hardware is selected at all) and returns false.
bool RequireAdapter(int adapterKind, int mask, Interaction& ui);

// What most operations show when the adapter is gone.
QString LinkFailureText();

} // namespace vesk
