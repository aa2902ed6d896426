#pragma once

#include "firmware/FirmwareDevices.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace vesk {

class DeviceContext;

// What the firmware update needs from the window program around it.
struct FirmwareUpdateHooks {
    // After a successful controller update the unit list is empty: hide every unit window.
    std::function<void()> hideUnitWindows;
    // Shows a text on an Ardel 2015 controller's display (unit 1, direct link); true when it
    // acknowledged. Unset: ArdelShowText over the link just opened.
    std::function<bool(DeviceContext&, const QString&)> ardel2015ShowText;
};

struct FirmwareRequest {
    // The HEX file; empty: the selected device's file under "Firmware/" in baseDir.
    QString hexPath;
    QString baseDir = QStringLiteral(".");
    // Ask before updating (veskctl --yes has the user's answer already).
    bool confirm = true;
    // Time shown on the controller's display; unset: now.
    std::optional<QDateTime> now;
};

enum class FirmwareOutcome {
    Done,
    Failed,       // the user was told why
    Declined,     // the user answered No
    NotAvailable, // no firmware for the selected hardware
};

// `FirmwareBtnClick` / `FirmwareMI` of the main window: reopens the selected adapter at its
// bootloader's line settings, asks, loads and checks the HEX file, then runs the bootloader of
// the selected controller or configurator. Runs on the link thread; every message and question
// goes through ctx.ui. The adapter list timer is off while it runs.
FirmwareOutcome FirmwareBtnClick(DeviceContext& ctx, const FirmwareRequest& request = {},
                                 const FirmwareUpdateHooks& hooks = {});

// "F d.m.yyyy h:m" (no leading zeros) padded with blanks and cut to the 16 characters of a controller's
// display.
QString FirmwareDisplayText(const QDateTime& now);
// Where the firmware of a device is looked for.
QString FirmwareHexPath(const FirmwareDevice& device, const QString& baseDir = QStringLiteral("."));

inline const QString kFirmwareUpdateDone = QStringLiteral("Firmware update proveden");
// None of the bootloaders can read back what they wrote.
inline const QString kFirmwareNotVerified =
    QStringLiteral("Zařízení neumožňuje zpětné čtení paměti, zapsaný firmware nelze ověřit.");

} // namespace vesk
