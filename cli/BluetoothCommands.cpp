/*
 * Implements "bt scan": it checks that a Bluetooth stack and radio exist, runs an inquiry, and
 * prints each device found with its address, class of device and name, or else the inquiry's
 * error.
 */
#include "cli/Commands.h"
#include "cli/Session.h"

namespace vesk::cli {

namespace {

int btCommand(Session& s, const QStringList& args) {
    if (args.size() != 1 || args[0] != QLatin1String("scan")) {
        s.printError(QStringLiteral("Použití: veskctl bt scan"));
        return ExitUsage;
    }
    BluetoothLink& bt = s.context.bluetooth;
    // If the stack or the radio is missing, no inquiry is attempted.
    if (!bt.stack() || !bt.checkRadio()) {
        s.printError(QStringLiteral("Bluetooth není k dispozici (rádio nenalezeno)"));
        return ExitFailed;
    }
    bt.inquire();
    // A non-empty error string fails the command before any device is printed, even if devices
    // were found.
    if (!bt.devices().error.isEmpty()) {
        s.printError(bt.devices().error);
        return ExitFailed;
    }
    // Address, class of device as six hexadecimal digits, name: one device per line.
    for (const BtDevice& d : bt.devices().devices)
        s.print(
            QStringLiteral("%1  %2  %3")
                .arg(d.address)
                .arg(QStringLiteral("%1").arg(d.classOfDevice & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper())
                .arg(d.name));
    // An inquiry that finds nothing still succeeds, with no output lines.
    return ExitOk;
}

constexpr Command kCommands[] = {
    {"bt", "scan", "vyhledá zařízení bluetooth (adresa, třída zařízení hexadecimálně, jméno)", btCommand},
};

} // namespace

std::span<const Command> BluetoothCommands() {
    return kCommands;
}

} // namespace vesk::cli
