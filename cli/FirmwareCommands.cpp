/*
 * Runs the firmware command: it parses a hex file path with an optional target and --yes, picks an
 * adapter whose bootloader fits that target, selects it, and hands the file to FirmwareBtnClick,
 * whose outcome becomes the exit code. parseArgs and fitsTarget share the target words, and the
 * empty target means any device. kCommands registers the handler, and FirmwareCommands returns it.
 */
#include "firmware/FirmwareUpdate.h"
#include "cli/Commands.h"
#include "cli/Session.h"

#include <QFileInfo>

#include <optional>

namespace vesk::cli {

namespace {

struct FirmwareArgs {
    QString file;
    QString target; // "", "configurator", "ardel1", "ardel2015"
    bool yes = false;
};

// Exactly one non-option word is the file; a second such word, or any other word starting with
// "--", fails.
bool parseArgs(const QStringList& args, FirmwareArgs& out) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--yes")) {
            out.yes = true;
        } else if (a == QLatin1String("--target")) {
            if (++i >= args.size())
                return false;
            out.target = args[i];
        } else if (a.startsWith(QLatin1String("--target="))) {
            // mid(9) skips the nine characters of "--target=", so "--target=ardel1" gives
            // "ardel1".
            out.target = a.mid(9);
        } else if (a.startsWith(QLatin1String("--")) || !out.file.isEmpty()) {
            return false;
        } else {
            out.file = a;
        }
    }
    static const QStringList targets = {QString(), "configurator", "ardel1", "ardel2015"};
    // An unknown target fails just as a missing file does, so the caller prints the usage.
    return !out.file.isEmpty() && targets.contains(out.target);
}

bool fitsTarget(const FirmwareDevice& device, const QString& target) {
    if (target.isEmpty())
        return true;
    if (target == QLatin1String("ardel1"))
        return device.target == FirmwareTarget::ArdelV1;
    if (target == QLatin1String("ardel2015"))
        return device.target == FirmwareTarget::Ardel2015;
    // "configurator" accepts any device that is not a controller.
    return !device.isController();
}

// The adapter to update: the one --adapter names, else the first whose firmware fits the target.
int chooseAdapter(Session& s, const QString& target) {
    // An adapter named by --adapter is taken as it is; the caller checks whether it fits the
    // target.
    if (!s.options.adapter.isEmpty()) {
        QString error;
        const int index = s.chosenIndex(QString(), error);
        if (index < 0)
            s.printError(error);
        return index;
    }
    const QStringList& items = s.devices.items();
    // Without --adapter, the first item that FirmwareDeviceForSelection recognizes and fitsTarget
    // accepts is chosen.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (const FirmwareDevice* d = FirmwareDeviceForSelection(items[i]); d && fitsTarget(*d, target))
            return static_cast<int>(i);
    s.printError(items.isEmpty()
                     ? QStringLiteral("Není připojen žádný adaptér")
                     : QStringLiteral("Žádný adaptér v seznamu nemá bootloader pro tento firmware"));
    return -1;
}

int firmware(Session& s, const QStringList& args) {
    FirmwareArgs a;
    if (!parseArgs(args, a)) {
        s.printError(QStringLiteral(
            "Použití: veskctl firmware SOUBOR.hex [--target configurator|ardel1|ardel2015] [--yes]"));
        return ExitUsage;
    }
    if (!QFileInfo(a.file).isFile()) {
        s.printError(QStringLiteral("Soubor %1 nelze přečíst").arg(a.file));
        return ExitFailed;
    }
    s.listAdapters();
    const int index = chooseAdapter(s, a.target);
    if (index < 0)
        return ExitFailed;
    const FirmwareDevice* device = FirmwareDeviceForSelection(s.devices.items().value(index));
    // The check is repeated because an adapter named by --adapter skipped the target check in
    // chooseAdapter.
    if (!device || !fitsTarget(*device, a.target)) {
        s.printError(QStringLiteral("Neznámé zařízení. Neumím provést update firmwaru"));
        return ExitFailed;
    }
    s.devices.setSelectedIndex(index);

    FirmwareRequest request;
    request.hexPath = a.file;
    // Without --yes the update asks for confirmation, and a refusal comes back as Declined.
    request.confirm = !a.yes;
    const FirmwareOutcome outcome = FirmwareBtnClick(s.context, request);
    switch (outcome) {
    case FirmwareOutcome::Done:
        return ExitOk;
    case FirmwareOutcome::Declined:
        s.printError(QStringLiteral("Update firmwaru nebyl proveden (potvrďte jej, nebo zadejte --yes)"));
        return ExitFailed;
    // Other outcomes fail without a message from this function.
    default:
        return ExitFailed;
    }
}

constexpr Command kCommands[] = {
    {"firmware", "SOUBOR.hex [--target configurator|ardel1|ardel2015] [--yes]",
     "nahraje firmware do konfigurátoru nebo přístupového systému (bootloader přes USB)", firmware},
};

} // namespace

std::span<const Command> FirmwareCommands() {
    return kCommands;
}

} // namespace vesk::cli
